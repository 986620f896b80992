#include "engine/core/MessageManager.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Error.h"
#include "engine/core/StringUtils.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinSystem.h"

namespace CorvantisEngine {

namespace {

constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
constexpr float kGrey[3] = {0.5f, 0.5f, 0.5f};
constexpr float kRed[3] = {1.0f, 0.0f, 0.0f};
constexpr float kGreen[3] = {0.0f, 1.0f, 0.0f};
constexpr float kBlack[3] = {0.0f, 0.0f, 0.0f};

// A folder with a drive ("C:\\Logs") or a host folder ("/home/a") is absolute; anything else lies
// under the executable's folder, also one that starts with a backslash (the join keeps it there, as the
// file layer does).
bool IsAbsoluteFolder(const std::string& folder) {
  if (folder.size() >= 2 && folder[1] == ':')
    return true;
  return !folder.empty() && folder[0] == '/';
}

// The end of the log that is open, for a signal that ends the process before the log is closed: all
// of it made when the log opens, so that the handler only formats the time and writes.
struct SuddenEndText {
  int fd = -1;
  long utcOffset = 0;     // seconds east of UTC, as local time was at the log's start
  char start[1024] = {};  // the log's head, written when the file is still empty
  std::size_t startSize = 0;
  char head[512] = {};
  std::size_t headSize = 0;
  char tail[256] = {};
  std::size_t tailSize = 0;
};
SuddenEndText suddenEnd;
std::atomic<const MessageManager*> suddenEndOwner{nullptr};

// The log that takes the platform layer's notes: the last one made.
MessageManager* noteOwner = nullptr;

void TakeNote(const std::string& line) {
  if (noteOwner != nullptr)
    noteOwner->Warning(line);
}

void PutDigits(char*& at, long value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  at += width;
}

// Async-signal-safe: the time as FormatTime writes it ("Mon Jan  2 15:04:05 2006"), from the clock and
// the offset taken at the start.
void WriteSuddenEnd() {
  static constexpr const char kDays[] = "ThuFriSatSunMonTueWed";  // 1 January 1970 was a Thursday
  static constexpr const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const long long seconds = static_cast<long long>(::time(nullptr)) + suddenEnd.utcOffset;
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const long long weekday = ((days % 7) + 7) % 7;
  // Civil date from days since the epoch (Howard Hinnant's algorithm).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long shifted = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const long long month = shifted < 10 ? shifted + 3 : shifted - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[32];
  char* at = text;
  for (int i = 0; i < 3; ++i)
    *at++ = kDays[weekday * 3 + i];
  *at++ = ' ';
  for (int i = 0; i < 3; ++i)
    *at++ = kMonths[(month - 1) * 3 + i];
  *at++ = ' ';
  *at++ = day < 10 ? ' ' : static_cast<char>('0' + day / 10);
  *at++ = static_cast<char>('0' + day % 10);
  *at++ = ' ';
  PutDigits(at, static_cast<long>(rest / 3600), 2);
  *at++ = ':';
  PutDigits(at, static_cast<long>(rest / 60 % 60), 2);
  *at++ = ':';
  PutDigits(at, static_cast<long>(rest % 60), 2);
  *at++ = ' ';
  PutDigits(at, static_cast<long>(year), 4);
  const auto put = [](const char* bytes, std::size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(suddenEnd.fd, bytes, size);
      if (written <= 0)
        return;
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
  };
  struct stat written {};
  if (::fstat(suddenEnd.fd, &written) == 0 && written.st_size == 0)
    put(suddenEnd.start, suddenEnd.startSize);  // its head was still in the stream's buffer
  put(suddenEnd.head, suddenEnd.headSize);
  put(text, static_cast<std::size_t>(at - text));
  put(suddenEnd.tail, suddenEnd.tailSize);
}

// Copies `text` into a fixed buffer; false when it does not fit.
template <std::size_t N>
bool CopyInto(char (&buffer)[N], std::size_t& size, const std::string& text) {
  if (text.size() > N)
    return false;
  std::memcpy(buffer, text.data(), text.size());
  size = text.size();
  return true;
}

std::string FontTag(const float* colour) {
  return "<FONT color=\"" + MessageManager::ColourToHtml(colour[0], colour[1], colour[2]) + "\">";
}

std::string WithBreaks(const std::string& text) {
  std::string out;
  for (char c : text)
    out += c == '\n' ? std::string("<BR>") : std::string(1, c);
  return out;
}

// The log's last line, on either side of the time it was closed at: the same whether the log is closed
// or a signal ends the process.
std::string EndBeforeTime(const std::string& applicationName) {
  return FontTag(kWhite) + WithBreaks("\n======== ") + "</FONT>" + FontTag(kGreen) +
         MessageManager::EscapeHtml(applicationName + " Log end: ");
}

std::string EndAfterTime() {
  return "</FONT>" + FontTag(kWhite) + WithBreaks(" ========\n") + "</FONT></FONT></BODY></HTML>";
}

}  // namespace

MessageManager::MessageManager(const std::string& applicationName, std::uint8_t htmlFlag,
                               std::uint8_t reopenFlag, const std::string& folder, const std::string& logName,
                               Clock clock)
    : applicationName_(applicationName),
      htmlFlag_(htmlFlag),
      reopenFlag_(reopenFlag),
      path_(logName.empty() ? applicationName : logName),
      clock_(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })) {
  noteOwner = this;
  platform::SetNoteReceiver(TakeNote);
  if (!htmlFlag_)
    return;

  const std::string fileName = path_ + ".html";
  if (folder.empty()) {
    path_ = GetExecutableFolder() + "\\" + fileName;
  } else if (IsAbsoluteFolder(folder)) {
    path_ = folder + "\\" + fileName;
  } else {
    path_ = GetExecutableFolder() + "\\" + folder + "\\" + fileName;
  }
  hostPath_ = platform::win32::MapPath(path_);

  // On a first run the per-user folder does not exist yet.
  const std::filesystem::path parent = std::filesystem::path(hostPath_).parent_path();
  if (!parent.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
  }

  const std::string head = "<HTML><HEAD><TITLE>" + EscapeHtml(applicationName_) + " Log</TITLE></HEAD>" +
                           "<BODY bgcolor=\"" + ColourToHtml(kBlack[0], kBlack[1], kBlack[2]) + "\">" +
                           FontTag(kWhite) + FontTag(kWhite) + "======== </FONT>" + FontTag(kGreen) +
                           EscapeHtml(applicationName_ + " Log: " + Now()) + "</FONT>" + FontTag(kWhite) +
                           WithBreaks(" ========\n\n") + "</FONT>";
  {
    // No signal may end the process between the file's making and the arming of its end: the file would
    // be left empty.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    file_ = std::fopen(hostPath_.c_str(), "w");
    const int openError = errno;
    if (file_ && !reopenFlag_)
      ArmSuddenEnd(head);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!file_) {
      ReportUnwritableLog(openError);
      return;
    }
  }
  WriteHtmlText(head);
  if (reopenFlag_) {
    CloseFile();
  } else {
    std::fflush(file_);
  }
}

void MessageManager::ArmSuddenEnd(const std::string& head) {
  // The same end as the destructor writes, the time left to the moment it is written.
  const std::string end = EndBeforeTime(applicationName_);
  const std::string tail = EndAfterTime();
  const std::time_t now = clock_();
  std::tm local{};
  if (!localtime_r(&now, &local))
    return;
  platform::SetSuddenEnd(nullptr);
  if (!CopyInto(suddenEnd.start, suddenEnd.startSize, head) ||
      !CopyInto(suddenEnd.head, suddenEnd.headSize, end) ||
      !CopyInto(suddenEnd.tail, suddenEnd.tailSize, tail))
    return;
  suddenEnd.fd = ::fileno(file_);
  suddenEnd.utcOffset = local.tm_gmtoff;
  suddenEndOwner = this;
  platform::SetSuddenEnd(WriteSuddenEnd);
}

MessageManager::~MessageManager() {
  if (noteOwner == this) {
    platform::SetNoteReceiver(nullptr);
    noteOwner = nullptr;
  }
  if (suddenEndOwner == this) {
    platform::SetSuddenEnd(nullptr);
    suddenEndOwner = nullptr;
  }
  if (!htmlFlag_)
    return;
  if (reopenFlag_)
    OpenForAppend();
  if (!file_)
    return;
  WriteHtmlText(EndBeforeTime(applicationName_) + EscapeHtml(Now()) + EndAfterTime());
  CloseFile();
}

void MessageManager::ReportToStderr() {
  std::lock_guard<std::mutex> lock(mutex_);
  toStderr_ = true;
}

void MessageManager::Message(const std::string& text) {
  WriteEntry(LogRecord::kMessage, text + "\n");
}

void MessageManager::Warning(const std::string& text) {
  WriteEntry(LogRecord::kWarning, "\nWarning: " + text + "!\n\n");
}

void MessageManager::Error(const std::string& text) {
  WriteEntry(LogRecord::kError, "\nError: " + text + "!\n\n");
}

void MessageManager::Abort(const std::string& text) {
  WriteEntry(LogRecord::kAbort, "PROGRAM ABORTING: " + text + "\n");
  throw FatalError(platform::win32::HostPathsInText(text));
}

void MessageManager::WriteEntry(std::uint32_t type, const std::string& entry) {
  // The entries name files as the engine does ("Z:\\home\\..."); people read them, and paste the names
  // into a shell, in the host's form. The records say the same as the file.
  const std::string text = platform::win32::HostPathsInText(entry);
  std::lock_guard<std::mutex> lock(mutex_);
  if (htmlFlag_) {
    const float* colour = kWhite;
    if (type == LogRecord::kWarning)
      colour = kGrey;
    if (type == LogRecord::kError || type == LogRecord::kAbort)
      colour = kRed;

    if (reopenFlag_)
      OpenForAppend();
    if (file_) {
      // Entries are text, not markup: a name holding "<" or "&" must not break the page. White entries
      // show in the body's white font, so they need no tag of their own.
      const std::string shown = EscapeHtml(text);
      if (colour == kWhite) {
        WriteHtmlText(shown);
      } else {
        WriteFont(colour[0], colour[1], colour[2], shown);
      }
      if (reopenFlag_) {
        CloseFile();
      } else {
        // A crash must not lose the entries that led to it.
        if (std::fflush(file_) != 0 || std::ferror(file_) != 0)
          ReportUnwritableLog(errno);
      }
    } else if (!logUnwritable_) {
      ReportUnwritableLog(errno);
    }
  }
  // Without a log file, what went wrong still reaches whoever started the program.
  if ((logUnwritable_ || toStderr_) && type != LogRecord::kMessage)
    std::fputs(TrimmedLine(text).c_str(), stderr);
  records_.push_back(LogRecord{type, text});
}

std::int32_t MessageManager::GetRecordCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int32_t>(records_.size());
}

LogRecord MessageManager::GetRecord(std::int32_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size())
    return {};
  return records_[static_cast<std::size_t>(index)];
}

void MessageManager::ClearRecords() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

std::string MessageManager::ColourToHtml(float r, float g, float b) {
  std::string text = "#";
  for (float channel : {r, g, b}) {
    // NaN and out-of-range channels clamp so that the text is always six digits.
    const float clamped = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
    const int value = static_cast<int>(clamped * 255.0f);
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned>(value));
    text += digits;
  }
  return text;
}

std::string MessageManager::EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string MessageManager::FormatTime(std::time_t time) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  if (!localtime_r(&time, &local))
    return "???";
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return buffer;
}

void MessageManager::WriteHtmlText(const std::string& text) {
  if (!file_)
    return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string::npos)
      break;
    std::fwrite(text.data() + start, 1, newline - start, file_);
    std::fwrite("<BR>", 1, 4, file_);
    start = newline + 1;
  }
  std::fwrite(text.data() + start, 1, text.size() - start, file_);
}

void MessageManager::WriteFont(float r, float g, float b, const std::string& text) {
  WriteHtmlText("<FONT color=\"" + ColourToHtml(r, g, b) + "\">");
  WriteHtmlText(text);
  WriteHtmlText("</FONT>");
}

void MessageManager::ReportUnwritableLog(int error) {
  if (logUnwritable_)
    return;
  logUnwritable_ = true;
  const std::string reason = error != 0 ? std::strerror(error) : "unknown error";
  std::fputs((applicationName_ + ": the log \"" + hostPath_ + "\" cannot be written (" + reason +
              "); warnings and errors follow here\n")
                 .c_str(),
             stderr);
}

bool MessageManager::OpenForAppend() {
  if (!file_)
    file_ = std::fopen(hostPath_.c_str(), "a");
  return file_ != nullptr;
}

void MessageManager::CloseFile() {
  if (file_)
    std::fclose(file_);
  file_ = nullptr;
}

std::string MessageManager::TrimmedLine(const std::string& text) {
  const std::size_t first = text.find_first_not_of('\n');
  if (first == std::string::npos)
    return "\n";
  const std::size_t last = text.find_last_not_of('\n');
  return text.substr(first, last - first + 1) + "\n";
}

std::string MessageManager::Now() const {
  return FormatTime(clock_());
}

}  // namespace CorvantisEngine
