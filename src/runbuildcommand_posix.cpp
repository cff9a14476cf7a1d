// The build runner on POSIX hosts: /bin/sh started with posix_spawn, its merged output read from one pipe.
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "runbuildcommand.h"
#include "runbuildcommand_drain.h"
#include "runbuildcommand_lines.h"

extern char** environ;

namespace vesmora {
namespace {

std::string error_text(int error) { return std::generic_category().message(error); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~FileDescriptor() { reset(); }

  int get() const noexcept { return fd_; }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

struct OutputPipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

// Both ends close-on-exec, set atomically: a child started meanwhile by
// another thread must not hold the write end, or our stream would never end.
// The shell gets the write end only through the dup2 onto 1 and 2. The read
// end does not block: a read must not wait past the shell's exit for a
// helper's output that may never come.
OutputPipe open_output_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw ShellStartError("cannot create the pipe for the build output: " + error_text(errno));
  }
  OutputPipe pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
  const int flags = ::fcntl(pipe.read_end.get(), F_GETFL);
  if (flags < 0 || ::fcntl(pipe.read_end.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    throw ShellStartError("cannot prepare the pipe for the build output: " + error_text(errno));
  }
#ifdef F_SETPIPE_SZ
  // A roomier pipe lets a chatty compiler run ahead instead of waking us for
  // every few pages; where the system refuses, the default size serves.
  ::fcntl(pipe.read_end.get(), F_SETPIPE_SZ, static_cast<int>(detail::kReadChunkSize));
#endif
  return pipe;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  posix_spawn_file_actions_t* actions() noexcept { return &actions_; }
  posix_spawnattr_t* attributes() noexcept { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

void check_spawn_setup(int error) {
  if (error != 0) throw ShellStartError("cannot prepare the start of /bin/sh: " + error_text(error));
}

// Standard input is the null device: a compiler that asks a question must get
// an immediate end of input, not wait unseen on a terminal it inherited.
void route_standard_streams(SpawnSetup& setup, int output_fd) {
  check_spawn_setup(posix_spawn_file_actions_adddup2(setup.actions(), output_fd, STDOUT_FILENO));
  check_spawn_setup(posix_spawn_file_actions_adddup2(setup.actions(), output_fd, STDERR_FILENO));
  check_spawn_setup(
      posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0));
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Descriptors the toolkit or a library opened without close-on-exec are
  // none of the compiler's business.
  check_spawn_setup(posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1));
#endif
}

// A worker thread may block signals, and the front end may ignore SIGPIPE;
// the compiler should start with neither.
void reset_signals(SpawnSetup& setup) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaulted;
  sigemptyset(&defaulted);
  sigaddset(&defaulted, SIGPIPE);
  check_spawn_setup(posix_spawnattr_setsigmask(setup.attributes(), &none));
  check_spawn_setup(posix_spawnattr_setsigdefault(setup.attributes(), &defaulted));
  check_spawn_setup(
      posix_spawnattr_setflags(setup.attributes(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

pid_t start_shell(const std::string& command, int output_fd) {
  SpawnSetup setup;
  route_standard_streams(setup, output_fd);
  reset_signals(setup);
  char shell_name[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {shell_name, dash_c, const_cast<char*>(command.c_str()), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, "/bin/sh", setup.actions(), setup.attributes(), argv, environ);
  if (error != 0) throw ShellStartError("cannot start /bin/sh: " + error_text(error));
  return pid;
}

// Decodes through iconv; a byte it rejects becomes U+FFFD and decoding goes on
// after it, so one bad byte costs one character, not the rest of the build.
class IconvLineDecoder final : public detail::LineDecoder {
 public:
  explicit IconvLineDecoder(const std::string& encoding)
      : converter_(::iconv_open("UTF-8", encoding.c_str())) {
    if (converter_ == kNoConverter) {
      throw UnknownEncodingError("unknown text encoding \"" + encoding + "\"");
    }
  }
  IconvLineDecoder(const IconvLineDecoder&) = delete;
  IconvLineDecoder& operator=(const IconvLineDecoder&) = delete;
  ~IconvLineDecoder() override { ::iconv_close(converter_); }

  std::string_view decode(std::string_view raw) override {
    ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);  // each line starts afresh
    decoded_.resize(raw.size() * 2 + kReplacement.size());
    char* in = const_cast<char*>(raw.data());
    std::size_t in_left = raw.size();
    std::size_t produced = 0;
    while (in_left > 0) {
      char* out = decoded_.data() + produced;
      std::size_t out_left = decoded_.size() - produced;
      const std::size_t result = ::iconv(converter_, &in, &in_left, &out, &out_left);
      produced = decoded_.size() - out_left;
      if (result != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        decoded_.resize(decoded_.size() * 2);
        continue;
      }
      // EILSEQ, or EINVAL for a sequence the line's end cuts short.
      produced = put_replacement(produced);
      ++in;
      --in_left;
      ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    }
    decoded_.resize(produced);
    return decoded_;
  }

 private:
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  inline static const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

  std::size_t put_replacement(std::size_t at) {
    if (decoded_.size() - at < kReplacement.size()) decoded_.resize(decoded_.size() * 2 + kReplacement.size());
    std::memcpy(decoded_.data() + at, kReplacement.data(), kReplacement.size());
    return at + kReplacement.size();
  }

  iconv_t converter_;
  std::string decoded_;
};

std::unique_ptr<detail::LineDecoder> decoder_for(const std::optional<std::string>& encoding) {
  if (!encoding || detail::names_utf8(*encoding)) return std::make_unique<detail::Utf8LineDecoder>();
  return std::make_unique<IconvLineDecoder>(*encoding);
}

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return wait_status;
}

// The started shell, reaped once. Whatever ends the runner before that (a
// read error, the time-out, a failed allocation) kills and reaps it on the
// way out, so no build goes on unseen and no zombie stays. The process's own
// end during a build does not unwind the runner's thread: the shell lives on.
class ShellProcess {
 public:
  explicit ShellProcess(pid_t pid) noexcept : pid_(pid) {}
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;
  ~ShellProcess() {
    if (exit_status_ || gone_) return;
    ::kill(pid_, SIGKILL);
    int wait_status = 0;
    while (::waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }

  // Whether the shell has exited, reaping it if so; never blocks.
  bool exited() { return exit_status_ || reap(WNOHANG); }

  int wait() {
    if (!exit_status_) reap(0);
    return *exit_status_;
  }

  // Polls rather than blocks: a blocking waitpid cannot be given a deadline,
  // and a SIGCHLD-based wait would meddle with the process's signal handling.
  int wait(int timeout_seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(std::max(timeout_seconds, 0));
    std::chrono::milliseconds pause(1);
    while (!exited()) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) {
        throw BuildTimeoutError("the shell had not exited " + std::to_string(timeout_seconds) +
                                " s after its output ended");
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return *exit_status_;
  }

 private:
  bool reap(int options) {
    int wait_status = 0;
    for (;;) {
      const pid_t result = ::waitpid(pid_, &wait_status, options);
      if (result == pid_) {
        exit_status_ = exit_status_of(wait_status);
        return true;
      }
      if (result == 0) return false;
      if (errno == EINTR) continue;
      // Reaped elsewhere (SIGCHLD ignored): its pid may already name another process.
      gone_ = errno == ECHILD;
      throw ShellWaitError("waiting for the shell failed: " + error_text(errno));
    }
  }

  pid_t pid_;
  std::optional<int> exit_status_;
  bool gone_ = false;
};

// Reads the merged output to its end or, once the shell has exited, to the
// end of the grace. While the shell runs it is looked at every so often,
// between reads, for its exit; a read never waits longer than that.
class OutputReader {
 public:
  OutputReader(int fd, ShellProcess& shell) noexcept : fd_(fd), shell_(shell) {}

  std::size_t read(char* buffer, std::size_t capacity) {
    for (;;) {
      const Clock::time_point now = Clock::now();
      look_at_shell(now);
      if (grace_.over(now)) {
        cut_short_ = true;
        return 0;
      }
      const ssize_t got = ::read(fd_, buffer, capacity);
      if (got > 0) {
        grace_.output_arrived(Clock::now());
        return static_cast<std::size_t>(got);
      }
      if (got == 0) return 0;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_for_output(grace_.wait_limit(now, next_look_));
      } else if (errno != EINTR) {
        throw OutputReadError("reading the build output failed: " + error_text(errno));
      }
    }
  }

  // Whether the output was still open when the grace ended.
  bool cut_short() const noexcept { return cut_short_; }

 private:
  using Clock = detail::ExitGrace::Clock;
  static constexpr std::chrono::milliseconds kLookInterval{100};

  void look_at_shell(Clock::time_point now) {
    if (grace_.started() || now < next_look_) return;
    next_look_ = now + kLookInterval;
    if (shell_.exited()) grace_.shell_exited(now);
  }

  void wait_for_output(Clock::duration limit) {
    pollfd stream{fd_, POLLIN, 0};
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    if (::poll(&stream, 1, static_cast<int>(milliseconds)) < 0 && errno != EINTR) {
      throw OutputReadError("waiting for the build output failed: " + error_text(errno));
    }
  }

  int fd_;
  ShellProcess& shell_;
  detail::ExitGrace grace_;
  Clock::time_point next_look_{};
  bool cut_short_ = false;
};

// A helper the shell left behind still holds the output when the grace ends.
// Closing our end would kill it at its next line (SIGPIPE), so a thread of its
// own reads and drops the rest; the process's end hands the stream to the
// drain like a running build's.
void keep_draining(FileDescriptor read_end) {
  const int fd = read_end.get();
  detail::running_outputs().add(fd);
  try {
    std::thread([read_end = std::move(read_end)] {
      char discarded[16 * 1024];
      for (;;) {
        pollfd stream{read_end.get(), POLLIN, 0};
        if (::poll(&stream, 1, -1) < 0 && errno != EINTR) break;
        const ssize_t got = ::read(read_end.get(), discarded, sizeof discarded);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
      }
      detail::running_outputs().remove(read_end.get());
    }).detach();
  } catch (const std::system_error&) {
    detail::running_outputs().remove(fd);  // no thread: the helper is on its own, as before
  }
}

}  // namespace

BuildResult runbuildcommand(const std::string& command, toolkit::RedrawTarget* window,
                            std::optional<int> timeout, std::optional<std::string> system_encode) {
  // Before the start: an encoding we cannot decode leaves no shell behind.
  const std::unique_ptr<detail::LineDecoder> decoder = decoder_for(system_encode);
  OutputPipe pipe = open_output_pipe();
  std::string output;
  std::optional<ShellProcess> shell;
  {
    // Known to the drain from before the start: the process may end at any moment.
    const detail::RunningOutputRegistration drainable(pipe.read_end.get());
    shell.emplace(start_shell(command, pipe.write_end.get()));
    pipe.write_end.reset();  // else the stream could not end while we hold it ourselves

    OutputReader reader(pipe.read_end.get(), *shell);
    output = detail::stream_lines(
        [&reader](char* buffer, std::size_t capacity) { return reader.read(buffer, capacity); }, *decoder,
        window);
    if (reader.cut_short()) keep_draining(std::move(pipe.read_end));
  }
  pipe.read_end.reset();

  const int exit_status = timeout ? shell->wait(*timeout) : shell->wait();
  return {exit_status, std::move(output)};
}

}  // namespace vesmora
