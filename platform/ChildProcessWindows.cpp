// The Windows child process: cmd.exe /d /s /c in the folder, suspended until it is in a job of
// its own, so that ending the job ends whatever the command started (no process can leave it, and
// it ends when its last handle closes: with the object, or with the program however it ends);
// its standard error through a pipe whose writing end only the job's processes hold. The job's
// completion port tells when its last process has ended.
#include "platform/ChildProcess.h"

#include "level/UniqueHandle.h"
#include "level/WindowsSystem.h"
#include "platform/ChildProcessSystem.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

using level::WindowsHandle;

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

class WindowsCommand final : public StartedCommand {
public:
    WindowsCommand(WindowsHandle job, WindowsHandle port, WindowsHandle process,
                   WindowsHandle errorOutput)
        : m_job(std::move(job)), m_port(std::move(port)), m_process(std::move(process)),
          m_errorOutput(std::move(errorOutput)) {}

    // An anonymous pipe cannot be waited on together with anything else: what it holds is
    // looked at every few milliseconds, so that stopReading is seen. What a process wrote just
    // before its end may reach the pipe a little after the end is seen (under Wine), so the
    // pipe must have stayed empty for a quarter of a second after stopReading.
    std::size_t readErrorOutput(std::span<char> buffer) override {
        ULONGLONG emptySince = 0;
        for (;;) {
            DWORD waiting = 0;
            if (!::PeekNamedPipe(m_errorOutput.get(), nullptr, 0, nullptr, &waiting, nullptr))
                return 0; // closed by every process that held it
            if (waiting > 0) {
                DWORD count = 0;
                const DWORD wanted = std::min<DWORD>(waiting, static_cast<DWORD>(buffer.size()));
                if (!::ReadFile(m_errorOutput.get(), buffer.data(), wanted, &count, nullptr))
                    return 0;
                return count;
            }
            if (m_stopReading) {
                const ULONGLONG now = ::GetTickCount64();
                if (emptySince == 0)
                    emptySince = now;
                else if (now - emptySince >= 250)
                    return 0;
            }
            ::Sleep(10);
        }
    }

    void stopReading() override { m_stopReading = true; }

    void waitForExit() override { ::WaitForSingleObject(m_process.get(), INFINITE); }

    // Until the job holds no process: told by its port, and looked at first, so that a command
    // that left nothing ends at once even where the port tells nothing.
    void waitForLeftProcesses() override {
        if (m_port.get() == nullptr)
            return;
        for (;;) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
            if (!::QueryInformationJobObject(m_job.get(), JobObjectBasicAccountingInformation,
                                             &accounting, sizeof accounting, nullptr) ||
                accounting.ActiveProcesses == 0)
                return;
            DWORD message = 0;
            ULONG_PTR key = 0;
            OVERLAPPED* overlapped = nullptr;
            if (!::GetQueuedCompletionStatus(m_port.get(), &message, &key, &overlapped, INFINITE) ||
                key != reinterpret_cast<ULONG_PTR>(m_job.get()) ||
                message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)
                return;
        }
    }
    void stopWaiting() override {
        if (m_port.get() != nullptr)
            ::PostQueuedCompletionStatus(m_port.get(), 0, 0, nullptr);
    }

    // Ended by the job's end, the command has the status that gave it.
    ChildEnd end(bool stopped) override {
        DWORD status = 0;
        ::GetExitCodeProcess(m_process.get(), &status);
        ChildEnd result;
        result.how = stopped ? ChildEnd::How::Stopped : ChildEnd::How::Exited;
        result.status = static_cast<int>(status);
        return result;
    }

    // A job can only be ended, at once.
    bool askToEnd() override {
        forceEnd();
        return false;
    }
    void forceEnd() override { ::TerminateJobObject(m_job.get(), 1); }

private:
    WindowsHandle m_job;
    WindowsHandle m_port; // none where the job cannot have one: the command ends with cmd
    WindowsHandle m_process;
    WindowsHandle m_errorOutput;
    std::atomic<bool> m_stopReading = false;
};

std::uint64_t CreationTime(HANDLE process) {
    FILETIME creation{};
    FILETIME exit{};
    FILETIME kernel{};
    FILETIME user{};
    if (!::GetProcessTimes(process, &creation, &exit, &kernel, &user))
        return 0;
    return (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
}

} // namespace

std::unique_ptr<StartedCommand> StartCommand(const std::string& command,
                                             const std::filesystem::path& folder) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        ThrowCannotStart(::GetLastError());
    WindowsHandle errorRead(readEnd);
    WindowsHandle errorWrite(writeEnd);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    WindowsHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (job.get() == nullptr)
        ThrowCannotStart(::GetLastError());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    WindowsHandle port(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = job.get();
    association.CompletionPort = port.get();
    if (port.get() != nullptr &&
        !::SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation,
                                   &association, sizeof association))
        port.close();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = writeEnd;
    // /s: cmd takes everything between the first and the last quote as the command, as it is.
    std::wstring line = L"\"" + ShellPath() + L"\" /d /s /c \"" +
                        level::Utf16(command, level::InvalidSequences::Replaced) + L"\"";
    const std::wstring folderName = folder.wstring();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr,
                          folderName.c_str(), &startup, &started))
        ThrowCannotStart(::GetLastError());
    const WindowsHandle thread(started.hThread);
    WindowsHandle process(started.hProcess);
    ::AssignProcessToJobObject(job.get(), started.hProcess);
    ::ResumeThread(started.hThread);
    errorWrite.close();
    return std::make_unique<WindowsCommand>(std::move(job), std::move(port), std::move(process),
                                            std::move(errorRead));
}

// What a command started is in its job, which ends with it.
bool SignalLeftProcesses(LeftSignal) {
    return true;
}

ProcessIdentity ThisProcess() {
    return {::GetCurrentProcessId(), CreationTime(::GetCurrentProcess())};
}

bool IsRunning(const ProcessIdentity& process) {
    const WindowsHandle handle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                             static_cast<DWORD>(process.number)));
    if (handle.get() == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // another user's: cannot tell
    return ::WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT &&
           CreationTime(handle.get()) == process.start;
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
