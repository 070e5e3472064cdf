// The ovel-host program.
#include <iostream>

#include "Host.h"

int main(int aArgc, char** apArgv)
{
    return Host::Main(aArgc, apArgv, std::cin, std::cout, std::cerr);
}
