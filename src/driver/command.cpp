// The command line: options, the files of a build, the summary and status.
#include "driver/command.h"

#include <getopt.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

#include "diagnostics/errors.h"
#include "driver/c89.h"
#include "driver/driver.h"
#include "expressions/constants.h"
#include "host/host.h"
#include "optimizer/optimizer.h"
#include "output/output.h"
#include "run/run.h"
#include "source/include.h"
#include "source/place.h"
#include "source/scanner.h"
#include "statements/statements.h"

namespace quindle {

namespace {

constexpr int status_usage = 2;

// The values getopt_long gives for the options that have no letter.
enum class LongOption : int { module = 256, globals, first, labels, labels_after, version, std };

constexpr int value_of(LongOption option) { return static_cast<int>(option); }

const option long_options[] = {
    {"c-text", no_argument, nullptr, 'c'},
    {"module", no_argument, nullptr, value_of(LongOption::module)},
    {"globals", no_argument, nullptr, value_of(LongOption::globals)},
    {"first", no_argument, nullptr, value_of(LongOption::first)},
    {"labels", required_argument, nullptr, value_of(LongOption::labels)},
    {"labels-after", required_argument, nullptr, value_of(LongOption::labels_after)},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, value_of(LongOption::version)},
    {"std", required_argument, nullptr, value_of(LongOption::std)},
    {nullptr, 0, nullptr, 0},
};

// A leading ':' makes a missing argument come back as ':', told apart from
// an unknown option; -M and -W take their letters as an argument, so that
// -MD and -Werror are options of their own as in GCC; -s takes its letters
// likewise, so that -std=NAME is GCC's one-dash spelling.
constexpr char short_options[] = ":o:chvOwM:W:s:I:";

const char usage_text[] =
    "Usage: quindle [OPTION]... FILE...\n"
    "Compile the C files FILE... as one program into Intel 8080 assembly text.\n"
    "With no arguments at all, ask for the options and files in a dialogue.\n"
    "\n"
    "  -o FILE        write the assembly to FILE ('-' for standard output);\n"
    "                 by default the first FILE with its extension replaced by .asm\n"
    "  -c, --c-text   copy the source lines into the output as comments\n"
    "      --module   compile a module, not the whole program: no start-up code,\n"
    "                 no storage for the globals, labels from 0, unless\n"
    "      --globals    (with --module) the storage for the globals is defined\n"
    "      --first      (with --module) the output is the first file the assembler\n"
    "                   sees: the start-up code is written\n"
    "      --labels N   (with --module) label numbers start at N\n"
    "  -std=LEVEL     the language: v1.2 (the default) or c89 (ISO C90 without\n"
    "                 floating point)\n"
    "  -I DIR         (with -std=c89) search DIR for #include files\n"
    "      --labels-after FILE  (with --module) label numbers start after the\n"
    "                   highest one in FILE, another module's assembly\n"
    "  -O             optimize the code: faster and smaller, the same results\n"
    "  -MD            also write a make rule of every file read (include files too)\n"
    "                 to the output's name with its extension replaced by .d\n"
    "  -w             show no warnings\n"
    "  -Werror        make every warning an error\n"
    "  -v             show the progress lines on standard error\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Errors are reported on standard error as FILE:LINE:COLUMN: error: MESSAGE,\n"
    "warnings of what V1.2 reads otherwise than C as FILE:LINE:COLUMN: warning: ...\n"
    "The output files are replaced only when the compilation has no errors.\n"
    "Exit status: 0 no errors, 1 errors or an aborted compilation, 2 a usage error.\n";

const char version_text[] = "Quindle V1.2 DOS--CP/M Cross Compiler, CP/M Large String Space Version\n";

struct Options {
    const char* output = nullptr;
    const char* labels = nullptr;
    const char* labels_after = nullptr;
    bool echo = false;
    bool module = false;
    bool globals = false;
    bool first = false;
    bool dependencies = false;
    bool verbose = false;
    bool optimize = false;
    LanguageLevel level = LanguageLevel::v1_2;
    std::array<const char*, include_dir_capacity> include_dirs{};
    int include_count = 0;
    WarningMode warnings = WarningMode::shown;
};

// Names made from other names: the default output name and the make
// rule's file name.
using PathText = std::array<char, PATH_MAX + 8>;
PathText output_name_text;
PathText rule_name_text;

char** input_names = nullptr;
int input_count = 0;
int next_input = 0;
const char* output_name = nullptr;
int rule_file = 0;

// The include files already in the make rule.
constexpr int listed_capacity = 64;
std::array<std::array<char, line_size>, listed_capacity> listed{};
int listed_fill = 0;

// Names and words from the command line and the file system are shown,
// never obeyed by the terminal.
void say(const char* text) { write_shown_text(text, std::strlen(text), false); }

// "NAME: what\n" on standard error.
void say_about(const char* name, const char* what) {
    say(name);
    say(": ");
    say(what);
    say("\n");
}

// "NAME: doing: REASON\n", the reason of the last failed file operation.
void say_failed(const char* name, const char* doing) {
    say(name);
    say(": ");
    say_about(doing, failure_reason());
}

int usage_error(const char* what, const char* detail, const char* closing) {
    say("quindle: ");
    say(what);
    say(detail);
    say(closing);
    say("\nTry 'quindle --help' for more information.\n");
    return status_usage;
}

const char* long_name_of(int value) {
    for (const option* o = long_options; o->name != nullptr; ++o) {
        if (o->val == value) return o->name;
    }
    return "";
}

// The fault that getopt_long found, told the way GNU tools tell it.
int option_fault(int result, char** argv) {
    std::array<char, 2> letter{static_cast<char>(optopt), 0};
    bool is_letter = optopt > 0 && optopt < 256 && std::strchr(short_options + 1, optopt) != nullptr;
    if (result == ':') {
        if (optopt < 256) return usage_error("option requires an argument -- '", letter.data(), "'");
        return usage_error("option '--", long_name_of(optopt), "' requires an argument");
    }
    if (optopt == 0) return usage_error("unrecognized option '", argv[optind - 1], "'");
    // A known option is refused only when it is a long one given an argument.
    if (optopt >= 256 || is_letter) return usage_error("option '--", long_name_of(optopt), "' doesn't allow an argument");
    return usage_error("invalid option -- '", letter.data(), "'");
}

// -M is known only as -MD, written as one word: its argument is then part
// of the word before the next one.
bool argument_joined(char** argv) { return optarg != argv[optind - 1]; }

// The level named by -std=: GCC's names for C89 are taken too.
bool read_level(const char* name, LanguageLevel& level) {
    if (std::strcmp(name, "v1.2") == 0) {
        level = LanguageLevel::v1_2;
        return true;
    }
    for (const char* c89 : {"c89", "c90", "iso9899:1990"}) {
        if (std::strcmp(name, c89) == 0) {
            level = LanguageLevel::c89;
            return true;
        }
    }
    return false;
}

int read_std(const char* text, Options& options, bool one_dash) {
    if (one_dash && std::strncmp(text, "td=", 3) != 0) return usage_error("unrecognized option '-s", text, "'");
    const char* name = one_dash ? text + 3 : text;
    if (!read_level(name, options.level)) {
        return usage_error("unknown language level '", name, "' (the levels are v1.2 and c89)");
    }
    return -1;
}

// Reads the options; returns -1 to go on, or the status to end with.
int read_options(int argc, char** argv, Options& options) {
    optind = 0;  // getopt_long starts afresh, for every run in one process
    opterr = 0;
    for (;;) {
        int result = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (result == -1) break;
        switch (result) {
            case 'o':
                // An empty name would name no file at all, not the default one.
                if (optarg[0] == 0) return usage_error("-o needs a file name: ''", "", "");
                options.output = optarg;
                break;
            case 'c': options.echo = true; break;
            case 'v': options.verbose = true; break;
            case 'O': options.optimize = true; break;
            case 'M':
                if (!argument_joined(argv)) return usage_error("unrecognized option '-M'", "", "");
                if (std::strcmp(optarg, "D") != 0) return usage_error("unrecognized option '-M", optarg, "'");
                options.dependencies = true;
                break;
            case 'w':
                if (options.warnings != WarningMode::errors) options.warnings = WarningMode::silenced;
                break;
            case 'W':
                // As in GCC, -Werror wins over -w whatever their order.
                if (!argument_joined(argv)) return usage_error("unrecognized option '-W'", "", "");
                if (std::strcmp(optarg, "error") != 0) return usage_error("unrecognized option '-W", optarg, "'");
                options.warnings = WarningMode::errors;
                break;
            case 'h': write_plain_text(HostStream::standard_output, usage_text); return 0;
            case value_of(LongOption::version): write_plain_text(HostStream::standard_output, version_text); return 0;
            case value_of(LongOption::module): options.module = true; break;
            case value_of(LongOption::globals): options.globals = true; break;
            case value_of(LongOption::first): options.first = true; break;
            case value_of(LongOption::labels): options.labels = optarg; break;
            case 's':
            case value_of(LongOption::std): {
                if (result == 's' && !argument_joined(argv)) return usage_error("unrecognized option '-s'", "", "");
                int status = read_std(optarg, options, result == 's');
                if (status >= 0) return status;
                break;
            }
            case 'I':
                if (options.include_count == include_dir_capacity) return usage_error("too many -I folders", "", "");
                options.include_dirs[static_cast<std::size_t>(options.include_count++)] = optarg;
                break;
            case value_of(LongOption::labels_after): options.labels_after = optarg; break;
            default: return option_fault(result, argv);
        }
    }
    if (optind >= argc) return usage_error("no input files", "", "");
    input_names = argv + optind;
    input_count = argc - optind;
    return -1;
}

// The starting label number read as the dialogue reads its answer.
bool read_labels(const char* text, int16_t& number) {
    clear_line();
    std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(line_size - 1));
    std::memcpy(source_line.data(), text, n);
    source_line[n] = 0;
    bool ok = read_label_answer(number);
    clear_line();
    return ok;
}

// The highest label number in a module's assembly text: the largest N of
// the words CCN, which are the compiler's labels (a symbol's name is QZ and
// the name). -1 when it holds none; false when the file cannot be read.
bool highest_label_in(const char* name, long& highest) {
    int file = open_file(name, "r");
    if (file == 0) {
        say_failed(name, "cannot open");
        return false;
    }
    highest = -1;
    std::array<char, 256> line{};
    LineEnd how = LineEnd::newline;
    bool before_word = true;  // the last character read was no name character
    while (how != LineEnd::end_of_text) {
        int n = read_file_line(file, line.data(), static_cast<int>(line.size() - 1), how);
        line[static_cast<std::size_t>(n)] = 0;
        for (int k = 0; k < n; ++k) {
            const char* at = line.data() + k;
            if (before_word && at[0] == 'C' && at[1] == 'C' && is_digit(at[2])) {
                long number = 0;
                int d = k + 2;
                for (; is_digit(line[static_cast<std::size_t>(d)]) && number < 65536; ++d) {
                    number = number * 10 + (line[static_cast<std::size_t>(d)] - '0');
                }
                if (!is_name_char(line[static_cast<std::size_t>(d)]) && number <= 65535 && number > highest) highest = number;
            }
            before_word = !is_name_char(*at);
        }
        if (how != LineEnd::full) before_word = true;
    }
    close_file(file);
    return true;
}

// name with its extension (after the last '.' of its last part) replaced
// by extension, or extension added; false when it does not fit.
bool replace_extension(const char* name, const char* extension, PathText& to) {
    const char* base = std::strrchr(name, '/');
    base = base == nullptr ? name : base + 1;
    const char* dot = std::strrchr(base, '.');
    std::size_t keep = dot == nullptr || dot == base ? std::strlen(name) : static_cast<std::size_t>(dot - name);
    if (keep + std::strlen(extension) + 1 > to.size()) return false;
    std::memcpy(to.data(), name, keep);
    std::strcpy(to.data() + keep, extension);
    return true;
}

// Writes a name into the make rule with the characters make would take
// otherwise escaped.
void write_rule_name(const char* name) {
    std::array<char, 2 * 64> piece{};
    std::size_t fill = 0;
    for (const char* c = name; *c != 0; ++c) {
        if (fill + 2 > piece.size()) {
            write_file_bytes(piece.data(), static_cast<int>(fill), rule_file);
            fill = 0;
        }
        if (*c == ' ' || *c == '#' || *c == '\t') piece[fill++] = '\\';
        if (*c == '$') piece[fill++] = '$';
        piece[fill++] = *c;
    }
    write_file_bytes(piece.data(), static_cast<int>(fill), rule_file);
}

void write_rule_text(const char* text) { write_file_bytes(text, static_cast<int>(std::strlen(text)), rule_file); }

bool already_listed(const char* name) {
    for (int k = 0; k < listed_fill; ++k) {
        if (std::strcmp(listed[static_cast<std::size_t>(k)].data(), name) == 0) return true;
    }
    if (listed_fill < listed_capacity && std::strlen(name) < line_size) {
        std::strcpy(listed[static_cast<std::size_t>(listed_fill++)].data(), name);
    }
    return false;
}

void set_options(const Options& options, int16_t first_label) {
    echo_source = options.echo ? 1 : 0;
    if (options.module) {
        define_globals = options.globals ? 1 : 0;
        first_module = options.first ? 1 : 0;
        next_label = first_label;
    } else {
        define_globals = 1;
        first_module = 1;
        next_label = 0;
    }
    pause_on_error = 0;
    optimize_code = options.optimize;
    literal_label = new_label();
}

const char* rule_file_name() { return rule_name_text[0] != 0 ? rule_name_text.data() : nullptr; }

// Where the outputs may go, checked before anything is written: onto no
// input and not onto each other, by whatever name or link they lead there.
bool outputs_may_go() {
    bool to_standard_output = std::strcmp(output_name, "-") == 0;
    for (int k = 0; k < input_count; ++k) {
        const char* name = input_names[k];
        if (std::strcmp(name, "-") == 0) continue;
        bool clash = !to_standard_output && same_place(name, output_name);
        if (rule_file_name() != nullptr && same_place(name, rule_file_name())) clash = true;
        if (clash) {
            say_about(name, "input file is the same as the output file");
            return false;
        }
    }
    if (rule_file_name() != nullptr && !to_standard_output && same_place(output_name, rule_file_name())) {
        say_about(rule_file_name(), "make rule file is the same as the output file");
        return false;
    }
    return true;
}

bool open_command_files(const Options& options) {
    set_output_file(create_file(output_name));
    if (output_file == 0) {
        say_failed(output_name, "cannot open");
        return false;
    }
    if (!options.dependencies) return true;
    rule_file = create_file(rule_name_text.data());
    if (rule_file == 0) {
        say_failed(rule_name_text.data(), "cannot open");
        return false;
    }
    write_rule_name(output_name);
    write_rule_text(":");
    return true;
}

// The make rule, then the output, put in place of their targets only when
// both are written, so that make never finds a new output beside a rule
// that failed; a failure is reported and counted.
void keep_command_files() {
    std::array<int, 2> handles{};
    std::array<const char*, 2> names{};
    int count = 0;
    if (rule_file != 0) {
        write_rule_text("\n");
        names[static_cast<std::size_t>(count)] = rule_name_text.data();
        handles[static_cast<std::size_t>(count++)] = rule_file;
    }
    names[static_cast<std::size_t>(count)] = output_name;
    handles[static_cast<std::size_t>(count++)] = output_file;
    int failed = keep_files(handles.data(), count);
    rule_file = 0;
    set_output_file(0);
    if (failed < 0) return;
    say_failed(names[static_cast<std::size_t>(failed)], "cannot write");
    ++error_count;
}

// The output's name, from -o or the first input's, and the make rule's.
bool name_files(const Options& options) {
    output_name = options.output;
    if (output_name == nullptr) {
        if (!replace_extension(input_names[0], ".asm", output_name_text)) {
            say_about(input_names[0], "cannot open: File name too long");
            return false;
        }
        output_name = output_name_text.data();
    }
    rule_name_text[0] = 0;
    if (options.dependencies && !replace_extension(output_name, ".d", rule_name_text)) {
        say_about(output_name, "cannot open: File name too long");
        return false;
    }
    return true;
}

// The summary, as Clang words it: "2 warnings and 1 error generated."
void report_count() {
    if (error_count == 0 && warning_count == 0) return;
    std::array<char, 96> line{};
    std::array<char, 40> warnings{};
    std::array<char, 40> errors{};
    if (warning_count != 0) std::snprintf(warnings.data(), warnings.size(), "%d warning%s", warning_count, warning_count == 1 ? "" : "s");
    if (error_count != 0) std::snprintf(errors.data(), errors.size(), "%d error%s", error_count, error_count == 1 ? "" : "s");
    const char* joint = warning_count != 0 && error_count != 0 ? " and " : "";
    std::snprintf(line.data(), line.size(), "%s%s%s generated.\n", warnings.data(), joint, errors.data());
    say(line.data());
}

int compile_with(const Options& options) {
    set_initial_state();
    command_mode = true;
    warning_mode = options.warnings;
    warning_count = 0;
    route_console(options.verbose ? ConsoleRoute::standard_error : ConsoleRoute::nowhere);
    int16_t first_label = 0;
    if (options.labels != nullptr && !read_labels(options.labels, first_label)) {
        return usage_error("--labels needs a number: '", options.labels, "'");
    }
    if (options.labels_after != nullptr) {
        if (options.labels != nullptr) return usage_error("--labels and --labels-after exclude each other", "", "");
        long highest = 0;
        if (!highest_label_in(options.labels_after, highest)) return 1;
        // The starting number is the one before the first label: the
        // labels follow the highest one (or start at 0 after none).
        first_label = static_cast<int16_t>(static_cast<uint16_t>(highest));
    }
    set_options(options, first_label);
    if (!name_files(options) || !outputs_may_go()) return 1;
    if (!open_command_files(options)) {
        drop_command_files();
        return 1;
    }
    if (options.level == LanguageLevel::c89) {
        compile_c89_program(input_names, input_count, options.include_dirs.data(), options.include_count);
    } else {
        open_input();
        compile_program();
        if (block_depth != 0) report_error("missing closing bracket");
    }
    restore_output();
    flush_output();
    if (error_count == 0) keep_command_files();
    drop_command_files();
    report_count();
    return error_count == 0 ? 0 : 1;
}

}  // namespace

int run_command(int argc, char** argv) {
    command_mode = false;
    optimize_code = false;
    input_names = nullptr;
    input_count = 0;
    next_input = 0;
    output_name = nullptr;
    rule_file = 0;
    listed_fill = 0;
    if (argc <= 1) {
        main();
        return 0;
    }
    show_exit_code(false);
    Options options;
    int status = read_options(argc, argv, options);
    if (status >= 0) return status;
    status = compile_with(options);
    optimize_code = false;  // -O holds for this compilation only
    return status;
}

void open_next_input() {
    input_file = 0;
    clear_line();
    while (input_file == 0) {
        if (next_input >= input_count) {
            end_of_input = 1;
            break;
        }
        const char* name = input_names[next_input++];
        input_file = std::strcmp(name, "-") == 0 ? open_standard_input() : open_file(name, "r");
        if (input_file == 0) {
            say_failed(name, "cannot open");
            ++error_count;
            continue;
        }
        reset_file_position();
        begin_file_place(name);
        note_file_read(name);
    }
    clear_line();
}

void note_file_read(const char* name) {
    if (rule_file == 0 || std::strcmp(name, "-") == 0 || already_listed(name)) return;
    write_rule_text(" \\\n ");
    write_rule_name(name);
}

void report_output_failure() {
    say_failed(output_name != nullptr ? output_name : "output", "cannot write");
}

void drop_command_files() {
    if (output_file != 0) drop_file(output_file);
    if (held_output != 0) drop_file(held_output);
    set_output_file(0);
    held_output = 0;
    if (rule_file != 0) drop_file(rule_file);
    rule_file = 0;
}

}  // namespace quindle
