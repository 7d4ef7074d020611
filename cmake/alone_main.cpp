// The program for linking one room's library with nothing but the rooms below
// it: the link fails when a file of the room calls into a room above.
int main()
{
    return 0;
}
