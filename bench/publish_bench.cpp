// Publishing a written calendar: `mondeliar-cli publish` as a whole process (write, log on,
// fourteen PORT/STOR pairs, QUIT) against curl storing the same fourteen pages in one
// session, both to the same pyftpdlib server on loopback.

#include "html/page_names.h"
#include "support/ftp_server_process.h"
#include "support/test_support.h"

#include <benchmark/benchmark.h>

namespace mondeliar {
namespace {

using testing::TempDir;
using testing::WriteFile;

struct PublishSetup {
    TempDir work;  // the data folder with the default calendar
    TempDir root;  // the server's folder
    testing::FtpServerProcess server{root.Path()};

    PublishSetup()
    {
        std::filesystem::create_directories(work / "calendars");
        std::filesystem::create_directories(work / "site");
        WriteFile(work / "calendars/default calendar.cfg",
                  "HTMLPATH=" + (work / "site/")
                      + "\r\nFTPHOST=127.0.0.1\r\nFTPPORT=" + std::to_string(server.Port())
                      + "\r\nFTPUSER=tester\r\nFTPPASSWORD=secret\r\nFTPREMOTEDIR=/\r\n");
    }

    std::string Cli() const
    {
        return "cd '" + work.Path()
               + "' && '" MONDELIAR_CLI "' --today 2002-02-05 publish 2>/dev/null";
    }

    // curl sends every file of the list over one control connection, in active mode.
    std::string Curl() const
    {
        std::string files;
        for (const char* name : {"calendar", "current"})
            files += (files.empty() ? "" : ",") + (work / "site/") + name + ".html";
        for (int month = 1; month <= 12; ++month)
            files += "," + (work / "site/") + EnglishMonthNames[month] + ".html";
        return "curl -s -T '{" + files + "}' ftp://tester:secret@127.0.0.1:"
               + std::to_string(server.Port()) + "/ --ftp-port 127.0.0.1 --disable-eprt";
    }
};

void Run(benchmark::State& state, const std::string& command)
{
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(("failed: " + command).c_str());
}

void PublishWithMondeliarCli(benchmark::State& state)
{
    PublishSetup setup;
    Run(state, setup.Cli());
}
BENCHMARK(PublishWithMondeliarCli)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void PublishSamePagesWithCurl(benchmark::State& state)
{
    PublishSetup setup;
    if (std::system(setup.Cli().c_str()) != 0)  // the pages to send
        state.SkipWithError("mondeliar-cli publish failed");
    Run(state, setup.Curl());
}
BENCHMARK(PublishSamePagesWithCurl)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mondeliar

BENCHMARK_MAIN();
