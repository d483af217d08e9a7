// zil: command-line front end of libzil.
#include <iostream>
#include <string>

#include "debug_relaunch.h"
#include "device_commands.h"
#include "error_text.h"
#include "exit_codes.h"
#include "library_log.h"
#include "secret_input.h"
#include "tool_options.h"
#include "version_text.h"

namespace {

using namespace zil_tool;

// Set before parsing: a monitoring system reads `zil check`'s standard
// output and exit code only.
bool g_plugin = false;

// Reports a bad command line or a failed preparation step. Under `zil check` the sentence goes to
// standard output with the UNKNOWN code, since nothing else is read there. Callers pass the
// sentence without its full stop, which is added here.
int usage_error(const std::string& sentence) {
    if (g_plugin) {
        std::cout << "ZIL UNKNOWN - " << sentence << ".\n";
        return kPluginUnknown;
    }
    std::cerr << "zil: " << sentence << ".\n";
    return kExitUsage;
}

// Fills in the pass phrases given by file, standard input or prompt.
bool resolve_secrets(ToolOptions* o, std::string* error) {
    struct Secret {
        std::string* value;
        const std::string* file;
        const char* prompt;
    };
    const Secret secrets[] = {{&o->auth_pass, &o->auth_pass_file, "Authentication pass phrase: "},
                              {&o->priv_pass, &o->priv_pass_file, "Privacy pass phrase: "}};
    // Both files given as "-" would compete for the same stream, so this is refused before
    // anything is read.
    if (!o->auth_pass_file.empty() && o->auth_pass_file == "-" && o->priv_pass_file == "-") {
        *error = "only one pass phrase can come from standard input";
        return false;
    }
    // Files come before prompts, so a non-empty pass phrase read here is not asked for again
    // below.
    for (const Secret& s : secrets) {
        if (!s.file->empty() && !read_secret_file(*s.file, s.value, error)) return false;
    }
    if (o->ask_pass) {
        // Ask only for what the security level needs and was not given.
        const bool need_auth = o->level != 0;
        // Level 0 asks for nothing, 1 for the authentication phrase only, 2 and -1 for both.
        const bool need_priv = o->level == 2 || o->level == -1;
        if (need_auth && o->auth_pass.empty() && !ask_secret(secrets[0].prompt, &o->auth_pass, error)) return false;
        if (need_priv && o->priv_pass.empty() && !ask_secret(secrets[1].prompt, &o->priv_pass, error)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    g_plugin = command_in_arguments(argc, argv) == Command::Check;
    // Before parsing: parsing wipes pass phrases from argv, and zil-debug
    // must receive them unchanged.
    if (wants_debug(argc, argv) && !library_log_available()) {
        std::string error;
        exec_debug_program(argv, &error);
        // Reached only when exec_debug_program comes back, which counts as a failure to start
        // zil-debug.
        return usage_error(error);
    }

    ToolOptions options;
    ParseResult parsed = parse_arguments(argc, argv, &options);
    if (!parsed.ok) return usage_error(parsed.error);
    // Help and version leave before the secrets are resolved, so neither can stop at a pass phrase
    // prompt.
    if (options.help || options.command == Command::Help) {
        Command topic = options.command;
        // `zil help poll` shows the topic of its operand, while a bare `zil help` keeps
        // Command::Help as the topic.
        if (options.command == Command::Help && !options.operands.empty())
            topic = command_from_word(options.operands[0]);
        std::cout << help_text(topic);
        return kExitOk;
    }
    if (options.version) {
        std::cout << version_text();
        return kExitOk;
    }
    std::string error;
    if (!resolve_secrets(&options, &error)) return usage_error(error);
    // Runs after the secrets are filled in, so the check sees pass phrases from files and prompts
    // as well as those from the command line.
    parsed = check_options(options);
    if (!parsed.ok) return usage_error(parsed.error);

    if (options.debug) {
        const std::int32_t status = enable_library_log();
        if (status != 0) {
            std::cerr << "zil: " << failure_message("cannot switch the library's logging on", status) << '\n';
            return g_plugin ? int{kPluginUnknown} : int{kExitFailure};
        }
    }
    return run_device_command(options, std::cout, std::cerr);
}
