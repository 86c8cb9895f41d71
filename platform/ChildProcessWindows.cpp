// The Windows child process: cmd.exe /d /s /c in the folder, suspended until it is in a job of
// its own, so that ending the job ends whatever the command started; its standard error through
// a pipe whose writing end only the child holds.
#include "platform/ChildProcess.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform {

namespace {

// A handle closed when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { close(); }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            close();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    HANDLE get() const { return m_handle; }
    void close() {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

std::string SystemMessage(DWORD error) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    if (text != nullptr)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

[[noreturn]] void ThrowCannotStart(DWORD error) {
    throw std::runtime_error("The command cannot start: " + SystemMessage(error));
}

std::wstring ShellPath() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"ComSpec", buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        return std::wstring(buffer, length);
    return L"cmd.exe";
}

} // namespace

struct ChildProcess::Running {
    Handle job;
    Handle process;
    Handle errorOutput;
    std::function<void()> ended;
    std::thread reader;
    mutable std::mutex mutex;
    std::optional<ChildEnd> end;
    bool stopping = false;

    void read() {
        std::string lastLine;
        std::string line;
        char buffer[4096];
        DWORD count = 0;
        while (::ReadFile(errorOutput.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) {
            std::fwrite(buffer, 1, count, stderr);
            for (DWORD index = 0; index < count; ++index) {
                const char letter = buffer[index];
                if (letter == '\n') {
                    if (!line.empty())
                        lastLine = std::move(line);
                    line.clear();
                } else if (letter != '\r' && line.size() < 4096) {
                    line.push_back(letter);
                }
            }
        }
        if (!line.empty())
            lastLine = std::move(line);
        ::WaitForSingleObject(process.get(), INFINITE);
        DWORD status = 0;
        ::GetExitCodeProcess(process.get(), &status);
        {
            const std::lock_guard lock(mutex);
            ChildEnd result;
            result.lastErrorLine = std::move(lastLine);
            result.how = stopping ? ChildEnd::How::Stopped : ChildEnd::How::Exited;
            result.status = static_cast<int>(status);
            end = std::move(result);
        }
        if (ended)
            ended();
    }
};

ChildProcess::ChildProcess(const std::string& command, const std::filesystem::path& folder,
                           std::function<void()> ended)
    : m_running(std::make_unique<Running>()) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        ThrowCannotStart(::GetLastError());
    Handle errorRead(readEnd);
    Handle errorWrite(writeEnd);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (job.get() == nullptr)
        ThrowCannotStart(::GetLastError());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = writeEnd;
    // /s: cmd takes everything between the first and the last quote as the command, as it is.
    std::wstring line = L"\"" + ShellPath() + L"\" /d /s /c \"" + Wide(command) + L"\"";
    const std::wstring folderName = folder.wstring();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr,
                          folderName.c_str(), &startup, &started))
        ThrowCannotStart(::GetLastError());
    Handle thread(started.hThread);
    m_running->process = Handle(started.hProcess);
    ::AssignProcessToJobObject(job.get(), started.hProcess);
    ::ResumeThread(started.hThread);
    errorWrite.close();

    m_running->job = std::move(job);
    m_running->errorOutput = std::move(errorRead);
    m_running->ended = std::move(ended);
    m_running->reader = std::thread([running = m_running.get()] { running->read(); });
}

ChildProcess::~ChildProcess() {
    stop();
}

std::optional<ChildEnd> ChildProcess::end() const {
    const std::lock_guard lock(m_running->mutex);
    return m_running->end;
}

void ChildProcess::stop() {
    if (!m_running->reader.joinable())
        return;
    {
        const std::lock_guard lock(m_running->mutex);
        if (!m_running->end) {
            m_running->stopping = true;
            ::TerminateJobObject(m_running->job.get(), 1);
        }
    }
    m_running->reader.join();
}

std::string QuoteForShell(std::string_view text) {
    // Double quotes, as programs split their command line: backslashes before a quote, and
    // before the closing one, are doubled; a quote is escaped. cmd itself passes the word on.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char letter : text) {
        if (letter == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(letter == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += letter;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

} // namespace platform
