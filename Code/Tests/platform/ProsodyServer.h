// A Prosody server of the test's own on a free loopback port, configured from
// fixtures/prosody/prosody.cfg.lua, stopped with the object. Available() is
// false when prosody is not installed.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// Runs a real server process for the lifetime of one object. The constructor makes a temporary
// folder, fills the port and folder into a copy of the configuration, starts the process with its
// output sent to a file there, and polls the port until a connection succeeds. The destructor
// stops the process and then deletes the folder. Each early exit leaves the object unready, so a
// test has to ask Available() before it uses Port().
extern char** environ;

class cProsodyServer
{
public:
    cProsodyServer()
    {
        if (access("/usr/bin/prosody", X_OK) != 0)
            return;
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/prosody-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_Folder = pattern;
        std::filesystem::create_directories(m_Folder / "data");
        m_iPort = FreePort();
        std::ifstream in(std::filesystem::path(GAME_FIXTURES_DIR) / "prosody" / "prosody.cfg.lua");
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        Replace(config, "@FOLDER@", m_Folder.string());
        Replace(config, "@PORT@", std::to_string(m_iPort));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the server is started and reads it.
        std::ofstream(m_Folder / "prosody.cfg.lua") << config;
        // argv keeps a bare pointer into this string, which therefore has to live until
        // posix_spawn has returned.
        const std::string cfg = (m_Folder / "prosody.cfg.lua").string();
        const std::string log = (m_Folder / "output.txt").string();
        char* argv[] = {const_cast<char*>("prosody"), const_cast<char*>("--config"), const_cast<char*>(cfg.c_str()),
                        nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The actions run in the order they were added: output is opened on 1 first, then 2 is
        // made a copy of it, so errors land in the same file.
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (posix_spawn(&m_Pid, "/usr/bin/prosody", &files, nullptr, argv, environ) != 0)
            m_Pid = 0;
        posix_spawn_file_actions_destroy(&files);
        // Ready once it accepts a connection.
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             m_Pid && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            if (Accepts())
            {
                // If the 20 seconds run out this stays false, but m_Pid is still set, so the
                // destructor stops the slow process all the same.
                m_bReady = true;
                break;
            }
    }
    ~cProsodyServer()
    {
        if (m_Pid)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            // waitpid returns 0 while the child still runs, so this gives it up to 100 * 20 ms = 2
            // seconds to end by itself.
            for (int i = 0; i < 100 && waitpid(m_Pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, &status, WNOHANG);
        }
        // With an error code remove_all reports a failed deletion there instead of throwing out of
        // the destructor.
        std::error_code ec;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ec);
    }
    // A copy would stop the same process and delete the same folder a second time.
    cProsodyServer(const cProsodyServer&) = delete;
    cProsodyServer& operator=(const cProsodyServer&) = delete;

    bool Available() const { return m_bReady; }
    int Port() const { return m_iPort; }
    // Reads the file anew on each call, so it also shows what a running server has written so far.
    // The result is empty if the file can't be opened.
    std::string Output() const
    {
        std::ifstream in(m_Folder / "output.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    // The search goes on behind the inserted text, so a replacement that contains the pattern
    // doesn't loop for ever. The pattern must not be empty.
    static void Replace(std::string& s, const std::string& from, const std::string& to)
    {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back.
    // Returns 0 if either call fails.
    static int FreePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof(a);
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        close(fd);
        return port;
    }
    // Each try needs a new socket, closed again at once; only whether the connection came about
    // matters.
    bool Accepts() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(m_iPort));
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        close(fd);
        return ok;
    }

    std::filesystem::path m_Folder;
    int m_iPort = 0;
    // 0 means that no child was started, and both the waiting loop and the destructor test for it.
    pid_t m_Pid = 0;
    bool m_bReady = false;
};
