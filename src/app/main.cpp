/*
 * Parses the arguments, then runs one mode: help, a scene check, headless or the window. The order
 * decides which wins when several are asked for, and a replay is applied before the last three are
 * considered. Bad arguments exit with 2, a replay that cannot be applied with 1.
 */
#include <cerrno>
#include <iostream>
#include <stdexcept>

#include "app/Replay.h"
#include "app/Runner.h"
#if FISTFALL_HAS_DESKTOP
#include "app/desktop/DesktopApp.h"
#endif

namespace {

// What went to standard output must have reached it: a full disk is an error.
int finished(int code) {
    // Drops any error number left by earlier calls before the output is checked.
    errno = 0;
    try {
        fistfall::checkWritten(std::cout, "standard output", "the output");
    } catch (const fistfall::OutputError& e) {
        std::cerr << "fistfall: " << e.what() << '\n';
        // A failure code already set is kept; only a success turns into 1.
        return code == 0 ? 1 : code;
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    fistfall::RunOptions options;
    try {
        options = fistfall::parseArguments(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "fistfall: " << e.what() << "\n\n" << fistfall::usage();
        return 2;
    }
    if (options.help) {
        std::cout << fistfall::usage();
        return finished(0);
    }
    if (!options.replay.empty()) {
        try {
            fistfall::applyReplay(options);
        } catch (const std::exception& e) {
            std::cerr << "fistfall: " << e.what() << '\n';
            return 1;
        }
    }
    if (!options.checkScenes.empty()) {
        return finished(fistfall::checkScenes(options, std::cout));
    }
    if (options.headless) {
        // Returned without finished(), which would check standard output a second time.
        return fistfall::runHeadless(options, std::cout, std::cerr); // checks its own output
    }
#if FISTFALL_HAS_DESKTOP
    return fistfall::runDesktop(options);
#else
    std::cerr << "fistfall: this build has no window yet; running the headless runner instead\n";
    return fistfall::runHeadless(options, std::cout, std::cerr);
#endif
}
