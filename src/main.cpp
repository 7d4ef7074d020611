/*
 * Sets up interrupts and standard streams, then returns tracksaw_main's result.
 */
#include "base/interrupt.h"
#include "cli/driver.h"

int main(int argc, char** argv)
{
    catch_interrupts();
    occupy_closed_std_streams();
    return tracksaw_main(argc, argv);
}
