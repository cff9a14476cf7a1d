// What the front end learns of the host once, at start: its preferred text encoding.
#include "collectinfomation.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace vesmora {
namespace {

#ifdef _WIN32

std::string preferred_encoding() { return "cp" + std::to_string(GetACP()); }

#else

// A locale object of its own, so the process's locale stays untouched. A LANG
// that names no installed locale leaves the C locale, as setlocale would.
std::string codeset_of_user_locale() {
  locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) user = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return {};
  const char* codeset = ::nl_langinfo_l(CODESET, user);
  std::string name = codeset != nullptr ? codeset : "";
  ::freelocale(user);
  return name;
}

// The C locale's ASCII says only that no locale was chosen; the compiler's
// output is then best read as UTF-8, of which ASCII is a part.
std::string preferred_encoding() {
  const std::string codeset = codeset_of_user_locale();
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") return "UTF-8";
  return codeset;
}

#endif

}  // namespace

SysInfo collectinfomation() { return SysInfo{preferred_encoding()}; }

}  // namespace vesmora
