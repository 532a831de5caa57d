// Built with the program's own options, so that the hardening test can see the
// stack protector and _FORTIFY_SOURCE reach the compiler: the menu itself has
// neither a local array to protect nor a call the fortified headers check.
#include <cstdio>

int main(int argc, char** argv)
{
    char name[16];
    // A copy of unknown length into it: fortified, it is checked at run time.
    std::sprintf(name, "%s", argc > 1 ? argv[1] : "");
    std::puts(name);
    return 0;
}
