// The whole program against libvncclient on recorded sessions of real servers
// (bench/recordings): each recording is replayed by a scripted server on
// 127.0.0.1 (replay_server.h) to the real farsight binary on the headless host
// in a window, and to libvnc_replay, a libvncclient viewer; the two take
// turns, N runs each, in one run of the benchmark.
//
//     program_bench [--runs N] [--only NAME] [--option WORD]... [--against FARSIGHT | --tls] [RECORDINGS_DIR]
//
// --option hands our farsight one more argument (NOTHREADS, say); the peer
// put in with --against is started without it.
// --against puts another build of farsight in libvncclient's place, to weigh
// a change before and after; the area column then counts nothing. --tls puts
// farsight itself there, its replays wrapped in TLS (the anonymous TLS
// subtype of the encrypting type): the ratio is what encryption costs.
//
// For each recording the table gives the rectangle area of its updates
// (CopyRect included) in megapixels, and the medians of: megapixels per
// second while the updates were taken in (from the first update sent to the
// request that answered the empty update after the last), the ratio ours / theirs of that (above 1:
// we are faster), and for each program the CPU seconds (user + system) and
// the wall time of a whole run, start to exit (with --tls: the recorded
// stream in megabytes and megabytes per second). The recordings are short, so
// a whole run is mostly the program starting and ending.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recording_file.h"
#include "replay_server.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Arguments {
    int runs = 11;
    std::string only;
    std::string against;  // another farsight binary in the peer's place
    std::vector<std::string> options;  // more arguments for ours
    bool tls = false;     // farsight through TLS in the peer's place
    std::string directory = FARSIGHT_RECORDINGS_DIR;
};

bool parseArguments(int argc, char **argv, Arguments *arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--runs" && i + 1 < argc) {
            arguments->runs = std::atoi(argv[++i]);
            if (arguments->runs < 1) return false;
        } else if (key == "--only" && i + 1 < argc) {
            arguments->only = argv[++i];
        } else if (key == "--option" && i + 1 < argc) {
            arguments->options.push_back(argv[++i]);
        } else if (key == "--against" && i + 1 < argc) {
            arguments->against = argv[++i];
        } else if (key == "--tls") {
            arguments->tls = true;
        } else if (key.rfind("--", 0) == 0) {
            return false;
        } else {
            arguments->directory = key;
        }
    }
    return true;
}

struct Run {
    bool ok = false;
    double updateSeconds = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    std::string out;  // what the program printed
    std::string problem;
    std::string protection;  // through TLS: what the replay agreed
};

std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment with the changes ("NAME=value") in place of what it had.
std::vector<std::string> environmentWith(const std::vector<std::string> &changes) {
    std::vector<std::string> result;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(changes.begin(), changes.end(),
                                          [&](const std::string &c) { return c.compare(0, name.size() + 1, name + "=") == 0; });
        if (!replaced) result.push_back(text);
    }
    result.insert(result.end(), changes.begin(), changes.end());
    return result;
}

// One program against one replay of the recording.
Run runOnce(const recording::Recording &recording, const std::vector<std::string> &programArguments,
            const std::vector<std::string> &environment, const std::string &scratch, bool encrypted) {
    Run run;
    ReplayServer server(recording, encrypted);
    if (!server.start()) {
        run.problem = "no loopback socket";
        return run;
    }
    std::vector<std::string> words = programArguments;
    for (std::string &word : words) {
        const size_t at = word.find("@PORT@");
        if (at != std::string::npos) word.replace(at, 6, std::to_string(server.port()));
    }
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = environment;
    std::vector<char *> envp;
    for (std::string &entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string outPath = scratch + "/out", errPath = scratch + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.problem = std::string("cannot start ") + argv[0];
        server.watch(-1);
        return run;
    }
    server.watch(pid);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    server.watch(-1);
    const ReplayResult replay = server.finish();
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.updateSeconds = replay.updateSeconds;
    run.protection = replay.protection;
    run.out = readFile(outPath);
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.ok = replay.complete && exited;
    if (!replay.complete) {
        run.problem = replay.problem;
    } else if (!exited) {
        run.problem = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    if (!run.ok) run.problem += ": " + readFile(errPath);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
    double updateSeconds, cpuSeconds, wallSeconds;
};

Medians mediansOf(const std::vector<Run> &runs) {
    std::vector<double> update, cpu, wall;
    for (const Run &run : runs) {
        update.push_back(run.updateSeconds);
        cpu.push_back(run.cpuSeconds);
        wall.push_back(run.wallSeconds);
    }
    return {median(update), median(cpu), median(wall)};
}

// The area libvnc_replay reports, the same in every run.
bool areaOf(const Run &run, double *megapixels) {
    unsigned long long area = 0;
    if (std::sscanf(run.out.c_str(), "area %llu", &area) != 1 || area == 0) return false;
    *megapixels = double(area) / 1e6;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    Arguments arguments;
    if (!parseArguments(argc, argv, &arguments) || (arguments.tls && !arguments.against.empty())) {
        std::fputs("usage: program_bench [--runs N] [--only NAME] [--option WORD]... [--against FARSIGHT | --tls] "
                   "[RECORDINGS_DIR]\n",
                   stderr);
        return 1;
    }
    // A viewer gone in the middle of a TLS record must not take the server with it.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(arguments.directory, error)) {
        const std::string path = entry.path().string();
        if (path.size() > 7 && path.compare(path.size() - 7, 7, ".rec.gz") == 0 &&
            (arguments.only.empty() || entry.path().filename().string().find(arguments.only) != std::string::npos))
            paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        std::fprintf(stderr, "program_bench: no recordings in %s\n", arguments.directory.c_str());
        return 1;
    }

    char scratchTemplate[] = "/tmp/program-bench-XXXXXX";
    if (mkdtemp(scratchTemplate) == nullptr) {
        std::perror("program_bench: mkdtemp");
        return 1;
    }
    const std::string scratch = scratchTemplate;
    // Our program in a window on the headless host, with a configuration
    // folder of its own so that nothing saved by a user takes part.
    std::vector<std::string> ours = {FARSIGHT_BINARY, "127.0.0.1", "PORT=@PORT@", "PASS=replay", "WINDOW"};
    const std::vector<std::string> ourEnvironment =
        environmentWith({"FARSIGHT_HOST=headless", "XDG_CONFIG_HOME=" + scratch, "LANG=C", "FARSIGHT_SNAPSHOT="});
    const bool againstOurs = !arguments.against.empty() || arguments.tls;
    std::vector<std::string> theirs = {LIBVNC_REPLAY_BINARY, "127.0.0.1", "@PORT@", "replay"};
    std::vector<std::string> theirEnvironment = environmentWith({});
    if (!arguments.against.empty()) {
        theirs = ours;
        theirs[0] = arguments.against;
        theirEnvironment = ourEnvironment;
    } else if (arguments.tls) {
        theirs = ours;
        theirs.push_back("SECURITY=TLSNone");
        theirEnvironment = ourEnvironment;
    }
    ours.insert(ours.end(), arguments.options.begin(), arguments.options.end());
    const char *peerName = arguments.tls ? "TLS" : !arguments.against.empty() ? "other" : "libvnc";

    std::printf("%d runs each, medians\n", arguments.runs);
    const char *ourName = arguments.tls ? "plain" : "ours";
    std::printf("%-18s %6s %9s %9s %6s  %9s %9s  %9s %9s\n", "", "", ourName, peerName, "", ourName, peerName, ourName,
                peerName);
    const char *unit = arguments.tls ? "MB" : "MP", *rate = arguments.tls ? "MB/s" : "MP/s";
    std::printf("%-18s %6s %9s %9s %6s  %9s %9s  %9s %9s\n", "recording", unit, rate, rate, "ratio", "CPU s",
                "CPU s", "wall s", "wall s");
    int failures = 0;
    std::string protection;
    for (const std::string &path : paths) {
        std::string name = std::filesystem::path(path).filename().string();
        name.erase(name.size() - 7);
        recording::Recording recording;
        const std::string problem = recording::read(path, recording);
        if (!problem.empty()) {
            std::printf("%-18s %s\n", name.c_str(), problem.c_str());
            ++failures;
            continue;
        }
        std::vector<Run> ourRuns, theirRuns;
        std::string failure;
        for (int i = 0; i < arguments.runs && failure.empty(); ++i) {
            ourRuns.push_back(runOnce(recording, ours, ourEnvironment, scratch, false));
            if (!ourRuns.back().ok) failure = "farsight: " + ourRuns.back().problem;
            theirRuns.push_back(runOnce(recording, theirs, theirEnvironment, scratch, arguments.tls));
            if (!theirRuns.back().ok) failure = std::string(peerName) + ": " + theirRuns.back().problem;
            if (!theirRuns.back().protection.empty()) protection = theirRuns.back().protection;
        }
        double megapixels = 0;
        if (arguments.tls) {
            megapixels = double(recording.stream.size()) / 1e6;  // what goes through TLS
        } else if (againstOurs) {
            megapixels = 1;
        } else if (failure.empty() && !areaOf(theirRuns.front(), &megapixels)) {
            failure = "libvnc_replay reported no area";
        }
        if (!failure.empty()) {
            std::printf("%-18s %s\n", name.c_str(), failure.c_str());
            ++failures;
            continue;
        }
        const Medians our = mediansOf(ourRuns), their = mediansOf(theirRuns);
        const double ourRate = megapixels / our.updateSeconds, theirRate = megapixels / their.updateSeconds;
        std::printf("%-18s %6.2f %9.1f %9.1f %6.2f  %9.4f %9.4f  %9.4f %9.4f\n", name.c_str(), megapixels, ourRate,
                    theirRate, ourRate / theirRate, our.cpuSeconds, their.cpuSeconds, our.wallSeconds,
                    their.wallSeconds);
        std::fflush(stdout);
    }
    if (!protection.empty()) std::printf("through TLS: %s\n", protection.c_str());
    std::filesystem::remove_all(scratch, error);
    return failures == 0 ? 0 : 1;
}
