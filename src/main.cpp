#include "cli/driver.h"

int main(int argc, char** argv)
{
    occupy_closed_std_streams();
    return tracksaw_main(argc, argv);
}
