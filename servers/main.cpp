// kivservers: the stand-in login and data servers on loopback.
//
//   kivservers [--login-port N] [--server NUMBER[:PORT]]... [--push-ms N]
//              [--account USER:PASSWORD:CERTIFICATE] [--version-folder DIR]
//
// With --version-folder server 201 is the version server and serves the
// files of DIR (sub-folders become the files' folders); without it server
// 201 lists no files.
// With --account the login server accepts only that user id, password and
// certificate password; without it every login is accepted.
// Prints one line "READY login=<port> <number>=<port> ..." once every server
// listens. Commands on standard input, one per line: "drop N" (close server
// N's connections), "disconnect N" (send its disconnect notice), "push N"
// (one push to every subscription), "cut ID CHUNK error|silent|long|short|
// endless|hold|relogin" (the version server's transfer of file ID goes
// wrong at that chunk), "release" (the replies held back are sent), "list
// separated|nofinal|short" (how the version server sends its list), "clear"
// (the version server behaves again), "name ID NAME [PATH]" (the version
// server announces file ID under that name and folder), "quit". Ends on
// "quit", SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MarketData.h"
#include "StandIn.h"
#include "VersionServer.h"
#include "platform/fs.h"

using namespace kivservers;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kivservers [--login-port N] [--server NUMBER[:PORT]]... [--push-ms N]"
                         " [--account USER:PASSWORD:CERTIFICATE] [--version-folder DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int loginPort = 0;
    int pushMs = 1000;
    std::vector<std::pair<int, int>> wanted;
    std::optional<LoginServer::Account> account;
    std::string versionFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--login-port") {
            loginPort = std::atoi(value.c_str());
        } else if (arg == "--push-ms") {
            pushMs = std::atoi(value.c_str());
        } else if (arg == "--account") {
            const auto first = value.find(':');
            const auto second = first == std::string::npos ? first : value.find(':', first + 1);
            if (second == std::string::npos)
                return usage();
            account = LoginServer::Account{value.substr(0, first), value.substr(first + 1, second - first - 1),
                                           value.substr(second + 1)};
        } else if (arg == "--version-folder") {
            versionFolder = value;
        } else if (arg == "--server") {
            const auto colon = value.find(':');
            wanted.emplace_back(std::atoi(value.substr(0, colon).c_str()),
                                colon == std::string::npos ? 0 : std::atoi(value.substr(colon + 1).c_str()));
        } else {
            return usage();
        }
    }
    if (wanted.empty())
        wanted = {{201, 0}, {301, 0}};

    // Signals are taken by one thread; every other thread blocks them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<std::unique_ptr<DataServer>> servers;
    // The market data of server 301, laid out by the TR definitions beside
    // the programs.
    MarketData market;
    std::string marketError;
    const bool marketLoaded = market.load(platform::fs::exeDir() / "S9140_TR.xml", marketError);
    if (!marketLoaded)
        std::fprintf(stderr, "kivservers: no market data: %s\n", marketError.c_str());
    VersionServer version;
    if (!versionFolder.empty()) {
        std::string error;
        if (!version.serveFolder(versionFolder, error)) {
            std::fprintf(stderr, "kivservers: %s\n", error.c_str());
            return 1;
        }
    }
    LoginServer::Settings settings;
    for (const auto& [number, port] : wanted) {
        auto server = std::make_unique<DataServer>(number);
        if (!server->start(port)) {
            std::fprintf(stderr, "kivservers: cannot listen for server %d on port %d\n", number, port);
            return 1;
        }
        server->setPushInterval(std::chrono::milliseconds(pushMs));
        if (number == 301 && marketLoaded)
            market.install(*server);
        if (number == 201)
            version.install(*server);
        settings.servers.push_back({number, "127.0.0.1", server->port()});
        servers.push_back(std::move(server));
    }
    settings.account = account;
    LoginServer login;
    login.configure(settings);
    if (!login.start(loginPort)) {
        std::fprintf(stderr, "kivservers: cannot listen for the login server on port %d\n", loginPort);
        return 1;
    }
    std::printf("READY login=%d", login.port());
    for (const auto& s : servers)
        std::printf(" %d=%d", s->number(), s->port());
    std::printf("\n");
    std::fflush(stdout);

    auto find = [&](int number) -> DataServer* {
        for (auto& s : servers)
            if (s->number() == number)
                return s.get();
        return nullptr;
    };
    std::thread commands([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::string command;
            int number = 0;
            in >> command >> number;
            if (command == "quit") {
                kill(getpid(), SIGTERM);
                return;
            }
            if (command == "cut") {
                int chunk = 0;
                std::string how;
                in >> chunk >> how;
                using Cut = VersionServer::Cut;
                const std::pair<const char*, Cut> cuts[] = {
                    {"error", Cut::Error},  {"silent", Cut::Silent},   {"long", Cut::LongChunk},
                    {"short", Cut::Short},  {"endless", Cut::Endless}, {"hold", Cut::Hold},
                    {"relogin", Cut::Relogin}};
                for (const auto& [word, cut] : cuts)
                    if (how == word)
                        version.cutAt(number, chunk, cut);
                continue;
            }
            if (command == "release") {
                version.releaseHeld();
                continue;
            }
            if (command == "clear") {
                version.clearCuts();
                continue;
            }
            if (command == "list") {
                // "list FORM" reads no number: the form is the second word.
                std::istringstream words(line);
                std::string skip, form;
                words >> skip >> form;
                version.setListForm(form == "nofinal" ? VersionServer::ListForm::NoFinalSeparator
                                    : form == "short" ? VersionServer::ListForm::Short
                                                      : VersionServer::ListForm::Separated);
                continue;
            }
            if (command == "name") {
                std::string name, path;
                in >> name >> path;
                version.editFile(number, [&](VersionServer::File& f) {
                    f.name = name;
                    f.path = path;
                });
                continue;
            }
            DataServer* server = find(number);
            if (!server)
                continue;
            if (command == "drop")
                server->dropConnections();
            else if (command == "disconnect")
                server->sendDisconnectNotice();
            else if (command == "push")
                server->pushNow();
        }
    });
    commands.detach();
    int received = 0;
    sigwait(&signals, &received);
    login.stop();
    servers.clear();
    std::_Exit(0);
}
