// The exporter alone, for the tests that run it as a process:
//   zil-serve-test [--listen ADDRESS:PORT] [--config FILE] [--workers N]
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "serve.h"

int main(int argc, char** argv) {
    zil_tool::ServeOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--listen") == 0) options.listen = argv[i + 1];
        else if (std::strcmp(argv[i], "--config") == 0) options.config_path = argv[i + 1];
        else if (std::strcmp(argv[i], "--workers") == 0) options.workers = std::atoi(argv[i + 1]);
        else {
            std::cerr << "unknown option " << argv[i] << '\n';
            return 2;
        }
    }
    return zil_tool::run_serve(options, std::cerr);
}
