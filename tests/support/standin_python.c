/* A stand-in for python.exe on Windows, for the Wine window tests. It
 * records how it was started into record.txt beside itself: one line a
 * fact, each value as hex of its UTF-8 bytes, so a blank, a quote or a line
 * break in a value cannot be mistaken for the record's own layout:
 *   arg HEX          one line an argument, argv[0] first
 *   cwd HEX
 *   PYTHONPATH HEX   or "PYTHONPATH absent", and the same for PYTHONHOME
 * Then it writes lines with CRLF ends to both streams, among them Chinese in
 * GBK (the ANSI code page 936) and a byte pair no code page 936 decoder
 * takes, and exits with the status named in status.txt beside itself (0
 * without one). While a file wait.txt is beside it, it waits, up to a minute,
 * for it to go: a build that is still running. */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static wchar_t folder[MAX_PATH];

static void beside_me(wchar_t* path, const wchar_t* name) {
  swprintf(path, MAX_PATH, L"%ls\\%ls", folder, name);
}

static void write_hex(FILE* out, const wchar_t* text) {
  char utf8[65536];
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
  for (int i = 0; i + 1 < length; ++i) fprintf(out, "%02x", (unsigned char)utf8[i]);
}

static void record_variable(FILE* out, const wchar_t* name) {
  static wchar_t value[32768];
  DWORD length = GetEnvironmentVariableW(name, value, 32768);
  fprintf(out, "%ls ", name);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
    fputs("absent", out);
  } else {
    write_hex(out, value);
  }
  fputc('\n', out);
}

static int record(int argc, wchar_t** argv) {
  wchar_t path[MAX_PATH];
  beside_me(path, L"record.txt");
  FILE* out = _wfopen(path, L"wb");
  if (out == NULL) return 0;
  for (int i = 0; i < argc; ++i) {
    fputs("arg ", out);
    write_hex(out, argv[i]);
    fputc('\n', out);
  }
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  fputs("cwd ", out);
  write_hex(out, cwd);
  fputc('\n', out);
  record_variable(out, L"PYTHONPATH");
  record_variable(out, L"PYTHONHOME");
  fclose(out);
  return 1;
}

static int told_status(void) {
  wchar_t path[MAX_PATH];
  beside_me(path, L"status.txt");
  FILE* in = _wfopen(path, L"rb");
  int status = 0;
  if (in != NULL) {
    if (fscanf(in, "%d", &status) != 1) status = 0;
    fclose(in);
  }
  return status;
}

static void wait_while_told(void) {
  wchar_t path[MAX_PATH];
  beside_me(path, L"wait.txt");
  for (int tenths = 0; tenths < 600 && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; ++tenths) Sleep(100);
}

/* Bytes, not text: the streams are binary, so "\r\n" reaches the pipe as is. */
static void put(FILE* stream, const char* bytes) {
  fwrite(bytes, 1, strlen(bytes), stream);
  fflush(stream);
}

int wmain(int argc, wchar_t** argv) {
  GetModuleFileNameW(NULL, folder, MAX_PATH);
  wchar_t* last_separator = wcsrchr(folder, L'\\');
  if (last_separator != NULL) *last_separator = L'\0';
  if (!record(argc, argv)) return 70;
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  put(stdout, "standin: started\r\n");
  put(stderr, "standin: on the error stream\r\n");
  /* "中文输出" in GBK, then 0x81 0x20: a lead byte whose trail is no trail. */
  put(stdout, "gbk: \xd6\xd0\xce\xc4\xca\xe4\xb3\xf6\r\n");
  put(stdout, "bad: \x81\x20|\r\n");
  wait_while_told();
  put(stdout, "standin: done\r\n");
  return told_status();
}
