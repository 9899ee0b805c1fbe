/*
 * Turns the command line into one run and its exit code. The order of the tests is the precedence:
 * help, then scene checks, then the headless run, then the window.
 */
#include <iostream>
#include <stdexcept>

#include "app/Runner.h"
#if FISTFALL_HAS_DESKTOP
#include "app/desktop/DesktopApp.h"
#endif

int main(int argc, char** argv) {
    fistfall::RunOptions options;
    try {
        options = fistfall::parseArguments(argc, argv);
    } catch (const std::invalid_argument& e) {
        // Usage goes to the error stream here and to standard output for help.
        std::cerr << "fistfall: " << e.what() << "\n\n" << fistfall::usage();
        return 2;
    }
    if (options.help) {
        std::cout << fistfall::usage();
        return 0;
    }
    if (!options.checkScenes.empty()) {
        return fistfall::checkScenes(options, std::cout);
    }
    if (options.headless) {
        return fistfall::runHeadless(options, std::cout, std::cerr);
    }
#if FISTFALL_HAS_DESKTOP
    return fistfall::runDesktop(options);
#else
    std::cerr << "fistfall: this build has no window yet; running the headless runner instead\n";
    return fistfall::runHeadless(options, std::cout, std::cerr);
#endif
}
