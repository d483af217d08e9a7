// Command line of the zil tool: accepted forms, refused forms with their
// sentences, and pass phrases kept out of the process list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tool_options.h"

namespace {

using zil_tool::Command;
using zil_tool::ParseResult;
using zil_tool::ToolOptions;

// argv with writable strings, as main() receives them.
class Argv {
public:
    // The program name takes slot 0, so args[i] ends up at index i + 1, which is how the indices
    // passed to at() are counted. All words are stored first and their addresses taken in a second
    // pass, so pointers_ is built from buffers that no longer change place.
    explicit Argv(const std::vector<std::string>& args) {
        storage_.push_back(to_chars("zil"));
        for (const std::string& a : args) storage_.push_back(to_chars(a));
        for (auto& s : storage_) pointers_.push_back(s.data());
    }
    int argc() const { return static_cast<int>(pointers_.size()); }
    // Exactly argc() entries, with no null pointer after the last one, so code that walks this
    // array has to stop at argc().
    char** argv() { return pointers_.data(); }
    // Reads up to the first NUL, not up to the size of the buffer. A word overwritten with zeros
    // therefore reads as an empty string although its storage keeps its length.
    std::string at(int i) const { return std::string(storage_[i].data()); }

private:
    // The terminator is added by hand because the range copy leaves it out. It also gives an empty
    // argument a one-byte buffer, so its pointer is valid and reads as "".
    static std::vector<char> to_chars(const std::string& s) {
        std::vector<char> v(s.begin(), s.end());
        v.push_back('\0');
        return v;
    }
    std::vector<std::vector<char>> storage_;
    // Points into the inner vectors of storage_, so it is valid only as long as this object and
    // its buffers live. A copied Argv would still point at the buffers of the first one.
    std::vector<char*> pointers_;
};

// The argument buffers are destroyed on return, while the tests read *out afterwards, so the
// parser must leave copies in it and no pointers into argv.
ParseResult parse(const std::vector<std::string>& args, ToolOptions* out) {
    Argv argv(args);
    return zil_tool::parse_arguments(argv.argc(), argv.argv(), out);
}

TEST(ToolOptions, DefaultsAndOptionsAnywhere) {
    ToolOptions o;
    // Mixes an option before the command, options after the operand, a value in the next word and
    // a value joined with "=". The operand check below also shows that 500 and udp6 were consumed
    // as option values.
    ASSERT_TRUE(parse({"--json", "status", "10.0.0.5", "--timeout", "500", "--retries=0", "--protocol", "udp6"}, &o).ok);
    EXPECT_EQ(o.command, Command::Status);
    EXPECT_EQ(o.operands, std::vector<std::string>{"10.0.0.5"});
    EXPECT_TRUE(o.json);
    EXPECT_EQ(o.timeout_ms, 500);
    // Zero is a real setting here and differs from the default of 1 checked below, so it must not
    // be treated as "not given".
    EXPECT_EQ(o.retries, 0);
    EXPECT_EQ(o.protocol, 5);  // the library's caller number for UDP over IPv6
    EXPECT_TRUE(o.protocol_given);

    ToolOptions d;
    ASSERT_TRUE(parse({"discover"}, &d).ok);
    EXPECT_EQ(d.timeout_ms, 2000);
    EXPECT_EQ(d.retries, 1);
    EXPECT_EQ(d.protocol, 1);
    EXPECT_FALSE(d.protocol_given);  // the address form decides
    EXPECT_FALSE(d.v3);
    EXPECT_EQ(d.level, -1);  // -1: the library keeps its default
}

TEST(ToolOptions, WordsMapToLibraryNumbers) {
    struct Case {
        std::vector<std::string> args;
        // A pointer to member lets one table check different fields. No conversion applies to it,
        // so a field named in the table has to be exactly std::int32_t, or the table stops
        // compiling.
        std::int32_t ToolOptions::*field;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{"discover", "--protocol", "ipx"}, &ToolOptions::protocol, 2},
        {{"discover", "--protocol", "udp"}, &ToolOptions::protocol, 1},
        {{"discover", "--v3", "--level", "noauth"}, &ToolOptions::level, 0},
        {{"discover", "--v3", "--level", "authNoPriv"}, &ToolOptions::level, 1},
        {{"discover", "--v3", "--level", "priv"}, &ToolOptions::level, 2},
        {{"discover", "--v3", "--auth", "sha"}, &ToolOptions::auth, 2},
        {{"discover", "--v3", "--auth", "md5"}, &ToolOptions::auth, 1},
        {{"discover", "--v3", "--priv", "aes"}, &ToolOptions::priv, 2},
        {{"discover", "--v3", "--priv", "des"}, &ToolOptions::priv, 1},
    };
    for (const Case& c : cases) {
        ToolOptions o;
        ASSERT_TRUE(parse(c.args, &o).ok) << c.args.back();
        // Reads the field chosen by the row: for "--protocol ipx" this is o.protocol, expected to
        // be 2. The last argument is the word under test, so it labels a failure.
        EXPECT_EQ(o.*(c.field), c.expected) << c.args.back();
    }
    // std::pair deduces const char* for the words despite their different lengths, which gives the
    // list a single element type. The filter is compared with unsigned numbers, so it stays out of
    // the table above.
    for (const auto& [word, filter] : {std::pair{"all", 0u}, std::pair{"active", 1u}, std::pair{"done", 2u}}) {
        ToolOptions o;
        ASSERT_TRUE(parse({"jobs", "h", "--filter", word}, &o).ok);
        EXPECT_EQ(o.job_filter, filter) << word;
    }
}

TEST(ToolOptions, OperandCountsAndDoubleDash) {
    ToolOptions o;
    // After "--" a word with a leading dash is an operand, which lets a job identifier start with
    // one. The "--" itself is not stored.
    ASSERT_TRUE(parse({"cancel", "10.0.0.5", "--", "-job-1"}, &o).ok);
    EXPECT_EQ(o.operands, (std::vector<std::string>{"10.0.0.5", "-job-1"}));
    ToolOptions h;
    ASSERT_TRUE(parse({"status", "--help"}, &h).ok);  // help needs no operand
    EXPECT_TRUE(h.help);
    EXPECT_EQ(h.command, Command::Status);
    ToolOptions t;
    // The topic stays an ordinary operand of the help command, and command_from_word turns it into
    // a Command. An unknown topic is already refused while parsing, as RefusedWithASentence shows.
    ASSERT_TRUE(parse({"help", "jobs"}, &t).ok);
    EXPECT_EQ(zil_tool::command_from_word(t.operands[0]), Command::Jobs);
}

TEST(ToolOptions, DoubleDashBeforeTheCommandAndPollOptions) {
    ToolOptions o;
    // "--" ends the options but not the search for the command: the next word, cancel, is still
    // the command. The final --timeout is then a plain operand, so it is not refused for lacking a
    // value.
    ASSERT_TRUE(parse({"--json", "--", "cancel", "h", "--timeout"}, &o).ok);
    EXPECT_EQ(o.command, Command::Cancel);
    EXPECT_EQ(o.operands, (std::vector<std::string>{"h", "--timeout"}));
    EXPECT_TRUE(o.json);

    ToolOptions p;
    // A lone "-" is accepted as the value of --targets and kept as it is. The command comes after
    // an option and its value here, so "4" must not be mistaken for the command.
    ASSERT_TRUE(parse({"--parallel", "4", "poll", "10.0.0.0/30", "h", "--targets", "-", "--max-targets=9"}, &p).ok);
    EXPECT_EQ(p.command, Command::Poll);
    EXPECT_EQ(p.operands, (std::vector<std::string>{"10.0.0.0/30", "h"}));
    EXPECT_EQ(p.parallel, 4);
    EXPECT_EQ(p.targets_file, "-");
    EXPECT_EQ(p.max_targets, 9);
    ToolOptions d;
    ASSERT_TRUE(parse({"poll"}, &d).ok);  // targets are checked by the command
    EXPECT_EQ(d.parallel, 32);
    EXPECT_EQ(d.max_targets, 65536);

    // Only the first element spells out the pair type, and the bare braces after it take that
    // type. Keep it on the first element when reordering, or the list no longer compiles. 1025 and
    // 0 lie just outside the accepted ranges.
    for (const auto& [args, sentence] :
         {std::pair<std::vector<std::string>, const char*>{{"--", "print"}, "unknown command \"print\""},
          {{"poll", "--parallel", "1025"}, "--parallel must be a number from 1 to 1024"},
          {{"poll", "--max-targets", "0"}, "--max-targets must be a number from 1"},
          {{"jobs", "h", "--targets", "f"}, "belong to 'zil poll'"}}) {
        ToolOptions r;
        const ParseResult result = parse(args, &r);
        EXPECT_FALSE(result.ok) << sentence;
        // Looks for a fragment, so the rest of the message may be reworded freely. The fragment
        // proves that the input was refused for the expected reason and not for some other one.
        EXPECT_NE(result.error.find(sentence), std::string::npos) << result.error;
    }
}

TEST(ToolOptions, ServeOptionsAndSnmpSettingsOnlyFromItsFile) {
    ToolOptions o;
    ASSERT_TRUE(
        parse({"serve", "--listen", "[::1]:9700", "--config", "m.conf", "--workers=3", "--web-config", "web.yml"}, &o)
            .ok);
    EXPECT_EQ(o.command, Command::Serve);
    EXPECT_EQ(o.listen, "[::1]:9700");
    EXPECT_EQ(o.config_path, "m.conf");
    EXPECT_EQ(o.workers, 3);
    EXPECT_EQ(o.web_config_path, "web.yml");
    // check_options is found without its namespace through the type of its argument. It is the
    // second stage: parse_arguments reads the words, and this judges whether the resulting
    // settings fit together.
    EXPECT_TRUE(check_options(o).ok);
    ToolOptions d;
    ASSERT_TRUE(parse({"serve"}, &d).ok);
    EXPECT_EQ(d.listen, "127.0.0.1:9631");
    EXPECT_TRUE(d.config_path.empty());
    EXPECT_EQ(d.workers, 16);
    EXPECT_TRUE(d.web_config_path.empty());

    // These are refused by the parser itself, before check_options runs. An option of serve given
    // to another command fails at once, and so does an empty file name for --web-config.
    for (const auto& [args, sentence] :
         {std::pair<std::vector<std::string>, const char*>{{"serve", "h"}, "too many operands"},
          {{"serve", "--workers", "0"}, "--workers must be a number from 1 to 1024"},
          {{"status", "h", "--listen", "127.0.0.1:1"}, "belong to 'zil serve'"},
          {{"poll", "h", "--config", "f"}, "belong to 'zil serve'"},
          {{"status", "h", "--web-config", "web.yml"}, "belong to 'zil serve'"},
          {{"serve", "--web-config", ""}, "--web-config needs a file name"}}) {
        ToolOptions r;
        const ParseResult result = parse(args, &r);
        EXPECT_FALSE(result.ok) << sentence;
        EXPECT_NE(result.error.find(sentence), std::string::npos) << result.error;
    }
    // The URL and the command line never carry SNMP settings for the probes.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"serve", "--community", "private"}, {"serve", "--v3", "--user", "u"}}) {
        ToolOptions r;
        // The parser accepts these options for serve, and the refusal comes only from
        // check_options. A caller that skipped the second step would let them through.
        ASSERT_TRUE(parse(args, &r).ok);
        const ParseResult checked = check_options(r);
        EXPECT_FALSE(checked.ok);
        EXPECT_NE(checked.error.find("come from its --config file"), std::string::npos) << checked.error;
    }
}

TEST(ToolOptions, RefusedWithASentence) {
    struct Case {
        std::vector<std::string> args;
        const char* sentence_part;
    };
    // Each row must already fail in parse_arguments. "-1" after --retries is taken as its value
    // despite the dash, so the message is about the range and not about a missing value. "12x"
    // shows that a number followed by other characters is refused. In the last row the pass phrase
    // and its file form count as one setting given twice.
    const Case cases[] = {
        {{}, "no command given"},
        {{"print", "x"}, "unknown command \"print\""},
        {{"status"}, "needs more operands"},
        {{"status", "a", "b"}, "too many operands"},
        {{"cancel", "a"}, "needs more operands"},
        {{"status", "a", "--colour"}, "unknown option --colour"},
        {{"status", "a", "--timeout"}, "--timeout needs a value"},
        {{"status", "a", "--timeout", "0"}, "--timeout must be a number of milliseconds"},
        {{"status", "a", "--timeout", "12x"}, "--timeout must be"},
        {{"status", "a", "--retries", "-1"}, "--retries must be a number from 0"},
        {{"status", "a", "--protocol", "tcp"}, "--protocol must be one of udp, udp6 or ipx, not \"tcp\""},
        {{"status", "a", "--v3", "--auth", "sha256"}, "--auth must be one of"},
        {{"status", "a", "--json=yes"}, "--json takes no value"},
        {{"status", "a", "--json=true"}, "--json takes no value"},
        {{"status", "a", "--filter", "done"}, "--filter belongs to 'zil jobs'"},
        {{"jobs", "a", "--filter", "old"}, "--filter must be one of all, active or done"},
        {{"status", "a", "--oid-prefix", "1.3"}, "--oid-prefix belongs to 'zil discover'"},
        {{"poll", "a", "--prometheus-sd", "f.json"}, "--prometheus-sd belongs to 'zil discover'"},
        {{"discover", "--prometheus-sd", ""}, "--prometheus-sd needs a file name"},
        {{"help", "nothing"}, "no help for \"nothing\""},
        {{"status", "a", "--v3", "--auth-pass", "one12345", "--auth-pass-file", "f"}, "only once"},
    };
    for (const Case& c : cases) {
        ToolOptions o;
        const ParseResult r = parse(c.args, &o);
        EXPECT_FALSE(r.ok) << c.sentence_part;
        EXPECT_NE(r.error.find(c.sentence_part), std::string::npos) << r.error;
    }
}

TEST(ToolOptions, PassPhrasesAreWipedFromArgvAndNeverQuoted) {
    // Uses Argv directly because parse() discards its buffers, and the test has to look at them
    // afterwards. Counting the program name as 0, Secret-One is at index 5, the joined --priv-pass
    // word at 6 and the user name at 8.
    Argv argv({"status", "h", "--v3", "--auth-pass", "Secret-One", "--priv-pass=Secret-Two", "--user", "u"});
    ToolOptions o;
    ASSERT_TRUE(zil_tool::parse_arguments(argv.argc(), argv.argv(), &o).ok);
    EXPECT_EQ(o.auth_pass, "Secret-One");
    EXPECT_EQ(o.priv_pass, "Secret-Two");
    // A value in a word of its own is blanked from its first character. In the joined form the
    // option name and the "=" remain and only what follows is cleared. The copies in o, checked
    // above, must be taken before that.
    EXPECT_EQ(argv.at(5), "");
    EXPECT_EQ(argv.at(6), "--priv-pass=");
    EXPECT_EQ(argv.at(8), "u");  // other values stay

    // Set directly in the parsed options, so only check_options is exercised. Five characters are
    // below the minimum of 8, while the other pass phrase, with 10, is within range. The refusal
    // must not contain the phrase itself.
    o.auth_pass = "short";
    const ParseResult r = zil_tool::check_options(o);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("authentication pass phrase must be 8 to 63"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("short"), std::string::npos);
}

TEST(ToolOptions, ChecksAfterParsing) {
    struct Case {
        std::vector<std::string> args;
        const char* sentence_part;  // null: accepted
    };
    // One character over the limit of 255. The addresses, names and pass phrases of 64 characters
    // below are likewise one over their limit of 63.
    const std::string long_community(256, 'c');
    const std::string long_address(64, '1');
    // Every row must parse, since an ASSERT guards that, and only check_options decides the
    // outcome. An empty job identifier still counts as an operand, so it passes the operand count
    // and is refused here. The last row accepts level priv without a privacy pass phrase, with an
    // authentication phrase of exactly the minimum 8 characters.
    const Case cases[] = {
        {{"status", "h", "--user", "u"}, "need --v3"},
        {{"status", "h", "--context", "c"}, "need --v3"},
        {{"status", "h", "--v3", "--user", std::string(64, 'u')}, "--user must be at most 63"},
        {{"status", "h", "--v3", "--priv-pass", std::string(64, 'p')}, "privacy pass phrase must be 8 to 63"},
        {{"status", "h", "--community", long_community}, "--community must be at most 255"},
        {{"status", long_address}, "a printer address must be 1 to 63"},
        {{"cancel", "h", std::string(300, 'j')}, nullptr},  // the job id is checked by the command
        {{"cancel", "h", ""}, "the job identifier is empty"},
        {{"status", "h", "--v3", "--user", "u", "--level", "priv", "--auth-pass", "12345678"}, nullptr},
    };
    for (const Case& c : cases) {
        ToolOptions o;
        ASSERT_TRUE(parse(c.args, &o).ok);
        const ParseResult r = zil_tool::check_options(o);
        if (c.sentence_part == nullptr) {
            EXPECT_TRUE(r.ok) << r.error;
        } else {
            EXPECT_FALSE(r.ok) << c.sentence_part;
            EXPECT_NE(r.error.find(c.sentence_part), std::string::npos) << r.error;
        }
    }
}

TEST(ToolOptions, VersionNeedsNoCommand) {
    ToolOptions alone;
    ASSERT_TRUE(parse({"--version"}, &alone).ok);
    EXPECT_TRUE(alone.version);
    // With --version the missing command is not an error, whereas an entirely empty command line
    // is refused with "no command given".
    EXPECT_EQ(alone.command, Command::None);
    ToolOptions with_command;
    ASSERT_TRUE(parse({"status", "--version"}, &with_command).ok);  // no operand needed either
    EXPECT_TRUE(with_command.version);
    ToolOptions plain;
    ASSERT_TRUE(parse({"status", "10.0.0.5"}, &plain).ok);
    EXPECT_FALSE(plain.version);
    EXPECT_NE(zil_tool::help_text(Command::None).find("--version"), std::string::npos);
}

TEST(ToolOptions, EveryCommandHasHelp) {
    // Serve cannot simply be added to this list: its help is expected to leave out
    // --auth-pass-file, which the loop requires. HelpListsOnlyWhatTheCommandTakes covers Serve and
    // Check.
    for (Command c : {Command::None, Command::Discover, Command::Status, Command::Jobs, Command::Cancel,
                      Command::Charset, Command::Poll}) {
        const std::string text = zil_tool::help_text(c);
        // rfind with position 0 can match only at the very start, so this is a "begins with" test.
        EXPECT_EQ(text.rfind("Usage: zil", 0), 0u) << zil_tool::command_name(c);
        EXPECT_NE(text.find("--auth-pass-file"), std::string::npos);
        if (c != Command::None) {
            EXPECT_NE(text.find(std::string("zil ") + zil_tool::command_name(c)), std::string::npos);
        }
    }
}

// A command's help lists the shared options it takes and no other; the ones
// it does not take are refused when given, with a sentence.
TEST(ToolOptions, HelpListsOnlyWhatTheCommandTakes) {
    struct Case {
        Command command;
        std::vector<std::string> listed;
        std::vector<std::string> left_out;
    };
    // Both lists are matched as plain substrings of the whole help text. A left-out option must
    // therefore not appear in a description or an example either. "--tray-warning" does not
    // contain "--warning", so listing both checks both.
    const Case cases[] = {
        {Command::Serve, {"--listen", "--config", "--workers", "--debug", "--help", "--version"},
         {"--community", "--write-community", "--timeout", "--retries", "--protocol", "--v3", "--user",
          "--auth-pass-file", "--context", "--json", "Connection options", "SNMPv3 (default"}},
        {Command::Check, {"--warning", "--critical", "--tray-warning", "--empty-tray", "--community", "--timeout",
                          "--v3", "--auth-pass-file", "--debug", "3 UNKNOWN"},
         {"--write-community", "--json", "2 a usage error"}},
        {Command::Status, {"--community", "--write-community", "--json", "--v3", "2 a usage error"},
         {"--listen", "--warning", "--empty-tray"}},
    };
    for (const Case& c : cases) {
        const std::string text = zil_tool::help_text(c.command);
        // Prints the full help text with any failure in this pass of the loop, since the failed
        // search alone shows only the missing or unwanted option.
        SCOPED_TRACE(text);
        for (const std::string& option : c.listed) EXPECT_NE(text.find(option), std::string::npos) << option;
        for (const std::string& option : c.left_out) EXPECT_EQ(text.find(option), std::string::npos) << option;
    }

    // Unlike --listen on status, which the parser refuses, these shared options parse for every
    // command shown here and are refused by check_options. Both ASSERT_TRUE and EXPECT_FALSE are
    // needed to pin down the stage.
    for (const auto& [args, sentence] : {
             std::pair<std::vector<std::string>, const char*>{{"serve", "--timeout", "500"}, "come from its --config file"},
             {{"serve", "--retries", "0"}, "come from its --config file"},
             {{"serve", "--protocol", "udp6"}, "--protocol does not apply to 'zil serve'"},
             {{"serve", "--json"}, "--json does not apply to 'zil serve'"},
             {{"check", "h", "--json"}, "--json does not apply to 'zil check'"},
             {{"check", "h", "--write-community", "w"}, "--write-community does not apply to 'zil check'"},
         }) {
        ToolOptions o;
        ASSERT_TRUE(parse(args, &o).ok) << sentence;
        const ParseResult checked = zil_tool::check_options(o);
        EXPECT_FALSE(checked.ok) << sentence;
        EXPECT_NE(checked.error.find(sentence), std::string::npos) << checked.error;
    }
    ToolOptions debug;
    ASSERT_TRUE(parse({"serve", "--debug"}, &debug).ok);
    EXPECT_TRUE(zil_tool::check_options(debug).ok);
}

TEST(ToolOptions, CheckTakesThresholdsAndTheReadOptions) {
    ToolOptions o;
    // -w is the short form of --warning. The ranges are kept as the text given, so "@0:2.5" comes
    // back unchanged, with no rounding or rewriting.
    ASSERT_TRUE(parse({"check", "10.0.0.5", "-w", "30:", "--critical=@0:2.5", "--tray-warning", "10:",
                       "--tray-critical", "~:99", "--empty-tray", "critical", "--v3", "--user", "u", "--level",
                       "noauth", "--community", "c", "--timeout", "700"},
                      &o).ok);
    EXPECT_EQ(o.command, Command::Check);
    EXPECT_EQ(o.supply_warning, "30:");
    EXPECT_EQ(o.supply_critical, "@0:2.5");
    EXPECT_EQ(o.tray_warning, "10:");
    EXPECT_EQ(o.tray_critical, "~:99");
    EXPECT_EQ(o.empty_tray, 2);
    EXPECT_EQ(o.timeout_ms, 700);
    EXPECT_TRUE(zil_tool::check_options(o).ok);
    ToolOptions d;
    ASSERT_TRUE(parse({"check", "10.0.0.5"}, &d).ok);
    EXPECT_EQ(d.supply_warning, "20:");
    EXPECT_EQ(d.supply_critical, "5:");
    // The tray thresholds have no default range, at least for the warning, while both supply
    // thresholds do.
    EXPECT_EQ(d.tray_warning, "");
    EXPECT_EQ(d.empty_tray, 1);
    // The range syntax is checked while parsing even though the text is what gets stored, so "x"
    // fails here and not in check_options.
    for (const auto& [args, sentence] : {
             std::pair<std::vector<std::string>, const char*>{{"check", "h", "-w", "x"},
                                                              "--warning: \"x\" is not a threshold range"},
             {{"check", "h", "--empty-tray", "maybe"}, "--empty-tray must be one of ok, warning or critical"},
             {{"poll", "h", "--tray-warning", "5:"}, "belong to 'zil check'"},
         }) {
        ToolOptions r;
        const ParseResult result = parse(args, &r);
        EXPECT_FALSE(result.ok) << sentence;
        EXPECT_NE(result.error.find(sentence), std::string::npos) << result.error;
    }
    // Found before parsing, so a refused `zil check` still exits as a plugin.
    struct Word {
        std::vector<std::string> args;
        Command command;
    };
    // The scan must know which options take a value: in the second row "check" is the value of
    // --timeout, so status is the command. "--community=x" carries its own value and does not
    // swallow the next word. An unknown option is passed over without one, and a final "-w" with
    // nothing after it yields None.
    const Word words[] = {{{"check", "h"}, Command::Check},
                          {{"--timeout", "check", "status", "h"}, Command::Status},
                          {{"--community=x", "check"}, Command::Check},
                          {{"--json", "--", "check", "h"}, Command::Check},
                          {{"--colour", "check"}, Command::Check},
                          {{"-w"}, Command::None}};
    for (const Word& w : words) {
        Argv argv(w.args);
        EXPECT_EQ(zil_tool::command_in_arguments(argv.argc(), argv.argv()), w.command) << w.args.front();
    }
}

}  // namespace
