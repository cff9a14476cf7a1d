// The build runner on POSIX hosts: /bin/sh started with posix_spawn, its merged output read from one pipe.
#include <fcntl.h>
#include <iconv.h>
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
// The shell gets the write end only through the dup2 onto 1 and 2.
OutputPipe open_output_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw ShellStartError("cannot create the pipe for the build output: " + error_text(errno));
  }
  OutputPipe pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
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

std::size_t read_chunk(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw OutputReadError("reading the build output failed: " + error_text(errno));
  }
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

// One waitpid; the pid when the shell has exited, 0 when it still runs.
pid_t try_wait(pid_t shell, int options, int& wait_status) {
  for (;;) {
    const pid_t result = ::waitpid(shell, &wait_status, options);
    if (result >= 0) return result;
    if (errno != EINTR) throw ShellWaitError("waiting for the shell failed: " + error_text(errno));
  }
}

int wait_without_limit(pid_t shell) {
  int wait_status = 0;
  try_wait(shell, 0, wait_status);
  return exit_status_of(wait_status);
}

// Polls rather than blocks: a blocking waitpid cannot be given a deadline, and
// a SIGCHLD-based wait would meddle with the process's signal handling.
int wait_with_limit(pid_t shell, int timeout_seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(std::max(timeout_seconds, 0));
  std::chrono::milliseconds pause(1);
  for (;;) {
    int wait_status = 0;
    if (try_wait(shell, WNOHANG, wait_status) == shell) return exit_status_of(wait_status);
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      throw BuildTimeoutError("the shell had not exited " + std::to_string(timeout_seconds) +
                              " s after its output ended");
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

}  // namespace

BuildResult runbuildcommand(const std::string& command, toolkit::RedrawTarget* window,
                            std::optional<int> timeout, std::optional<std::string> system_encode) {
  // Before the start: an encoding we cannot decode leaves no shell behind.
  const std::unique_ptr<detail::LineDecoder> decoder = decoder_for(system_encode);
  OutputPipe pipe = open_output_pipe();
  const pid_t shell = start_shell(command, pipe.write_end.get());
  pipe.write_end.reset();  // else the stream could not end while we hold it ourselves

  const int read_fd = pipe.read_end.get();
  std::string output = detail::stream_lines(
      [read_fd](char* buffer, std::size_t capacity) { return read_chunk(read_fd, buffer, capacity); },
      *decoder, window);
  pipe.read_end.reset();

  const int exit_status = timeout ? wait_with_limit(shell, *timeout) : wait_without_limit(shell);
  return {exit_status, std::move(output)};
}

}  // namespace vesmora
