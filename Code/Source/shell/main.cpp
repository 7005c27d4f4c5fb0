// Entry point of the game program.
int main(int, char**)
{
    return 0;
}
