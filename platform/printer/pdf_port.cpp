// The pdf: port: each document becomes a PDF file, written beside its final name and
// renamed into place only when it is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/printer/cups_queue_status.h"
#include "platform/printer/pdf_document.h"
#include "platform/printer/spool_ports.h"

namespace torvik::platform {

namespace {

bool endsWithPdf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pdf";
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name for a file in the directory: no "/", no control characters, no leading dot.
std::string safeName(const std::string& text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7F) continue;
    if (out.empty() && c == '.') continue;
    out += c;
  }
  return out;
}

std::string pdfName(const DocumentInfo& document) {
  switch (document.kind) {
    case DocumentKind::TestPrint: return "Test Print.pdf";
    case DocumentKind::BlankForm: return "Blank Form.pdf";
    case DocumentKind::Inventory:
    case DocumentKind::Listing: break;
  }
  std::string name = document.fileName;
  if (std::size_t slash = name.find_last_of('/'); slash != std::string::npos) {
    name = name.substr(slash + 1);
  }
  name = safeName(name);
  if (name.empty()) {
    name = safeName(document.title);
    return (name.empty() ? std::string("Printout") : name) + ".pdf";
  }
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) {
    name += '.';
  } else {
    name.resize(dot + 1);
  }
  return name + (document.kind == DocumentKind::Listing ? "LST" : "INV") + ".pdf";
}

std::string errorText(int err) { return std::strerror(err); }

// Creates a hidden temporary beside the target, carrying this process's id.
int createTemporary(const std::string& directory, const std::string& name, std::string& path) {
  std::string pattern =
      directory + "." + name + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd >= 0) path = buffer.data();
  return fd;
}

// Reserves the space first, so a full disk fails before anything is written.
int reserve(int fd, std::size_t bytes) {
  int err = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  return err == EOPNOTSUPP || err == EINVAL ? 0 : err;
}

int writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

mode_t creationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

class PdfPort : public PrinterPort {
 public:
  PdfPort(std::string path, bool directory, Paper paper)
      : path_(std::move(path)), directory_(directory), paper_(std::move(paper)),
        format_(pageFormatFor(paper_)) {
    if (directory_ && !path_.ends_with('/')) path_ += '/';
    if (directory_) {
      folder_ = path_;
    } else {
      std::size_t slash = path_.find_last_of('/');
      folder_ = slash == std::string::npos ? "./" : path_.substr(0, slash + 1);
      fileName_ = path_.substr(slash == std::string::npos ? 0 : slash + 1);
    }
  }

  void beginDocument(const DocumentInfo& document) override {
    dropDocument();
    document_ = document;
    open_ = true;
    std::string error;
    if (!printerFontAvailable(error)) problem_ = error;
  }

  std::size_t send(const std::string& bytes) override {
    if (!open_) beginDocument(DocumentInfo{});
    if (status() != kPortReady) return bytes.size();
    bytes_ += bytes;
    return 0;
  }

  int status() override {
    std::string why;
    if (!printerFontAvailable(why) || !writable(why, pdf_.size())) {
      problem_ = why;
      return kPortNotAvailable;
    }
    problem_.clear();
    return kPortReady;
  }

  bool endDocument() override {
    if (!open_) return true;
    if (pdf_.empty()) {
      pending_ = renderPages(bytes_, document_.codes, format_);
      // Nothing reached paper (an abort before the first line): no file, and an older
      // PDF of the same name stays.
      if (pending_.pages.empty()) {
        dropDocument();
        return true;
      }
      // One named file holds every document of a print job, in the order printed.
      const bool continuesJob = !directory_ && !kept_.pages.empty() && keptJob_ == document_.job;
      if (continuesJob) {
        pending_.pages.insert(pending_.pages.begin(), kept_.pages.begin(), kept_.pages.end());
      } else {
        keptTitle_ = title();
      }
      std::string error;
      if (!writePdf(pending_, paper_, keptTitle_, pdf_, error)) {
        problem_ = error;
        return false;
      }
    }
    std::string why;
    if (!writable(why, 0) || !store(why)) {
      problem_ = why;
      return false;
    }
    if (!directory_) {
      kept_ = std::move(pending_);
      keptJob_ = document_.job;
    }
    dropDocument();
    return true;
  }

  void discardDocument() override { dropDocument(); }

  std::string description() const override {
    std::string name = directory_ ? "PDF files in " + path_ : "PDF file " + path_;
    return problem_.empty() ? name : name + ": " + problem_;
  }

 private:
  void dropDocument() {
    open_ = false;
    bytes_.clear();
    bytes_.shrink_to_fit();
    pdf_.clear();
    pdf_.shrink_to_fit();
    pending_ = RenderedDocument{};
    problem_.clear();
  }

  std::string title() const {
    if (!document_.title.empty()) return document_.title;
    return document_.fileName.empty() ? std::string("TORVIK") : document_.fileName;
  }

  std::string target() const { return directory_ ? folder_ + pdfName(document_) : path_; }
  std::string targetName() const { return directory_ ? pdfName(document_) : fileName_; }

  // The directory takes files. With a PDF waiting that could not be stored, a file of
  // its size is tried, so that a full disk or quota keeps the status "not available"
  // until there is room.
  bool writable(std::string& why, std::size_t pending) const {
    std::string shown = folder_;
    if (!isDirectory(folder_)) {
      why = "directory " + shown + " does not exist";
      return false;
    }
    if (::access(folder_.c_str(), W_OK | X_OK) != 0) {
      why = "cannot write to " + shown + ": " + errorText(errno);
      return false;
    }
    if (pending > 0) {
      std::string tmp;
      int fd = createTemporary(folder_, targetName(), tmp);
      if (fd < 0) {
        why = "cannot write to " + shown + ": " + errorText(errno);
        return false;
      }
      int err = reserve(fd, pending);
      ::close(fd);
      ::unlink(tmp.c_str());
      if (err != 0) {
        why = "cannot write to " + shown + ": " + errorText(err);
        return false;
      }
      return true;
    }
    struct statvfs fs;
    if (::statvfs(folder_.c_str(), &fs) == 0 && fs.f_bavail == 0) {
      why = shown + " is full";
      return false;
    }
    return true;
  }

  bool store(std::string& why) const {
    std::string tmp;
    int fd = createTemporary(folder_, targetName(), tmp);
    if (fd < 0) {
      why = "cannot write to " + folder_ + ": " + errorText(errno);
      return false;
    }
    int err = reserve(fd, pdf_.size());
    if (err == 0) err = writeAll(fd, pdf_);
    if (err == 0 && ::fchmod(fd, creationMode()) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), target().c_str()) != 0) err = errno;
    if (err != 0) {
      ::unlink(tmp.c_str());
      why = "cannot write " + target() + ": " + errorText(err);
      return false;
    }
    if (int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return true;
  }

  std::string path_;
  bool directory_;
  Paper paper_;
  PageFormat format_;
  std::string folder_;    // ends with "/"
  std::string fileName_;  // file mode: the final name in folder_

  bool open_ = false;
  DocumentInfo document_;
  std::string bytes_;
  std::string pdf_;  // rendered, waiting to be stored
  RenderedDocument pending_;  // the pages pdf_ was drawn from
  std::string problem_;

  // File mode: the pages already in the file, and the job they came from.
  RenderedDocument kept_;
  std::uint32_t keptJob_ = 0;
  std::string keptTitle_;
};

}  // namespace

std::unique_ptr<PrinterPort> makePdfPort(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "pdf: needs a directory, or a file name ending in .pdf";
    return nullptr;
  }
  Paper paper;
  if (!systemPaper(paper, error)) return nullptr;
  bool directory = isDirectory(path) || !endsWithPdf(path);
  return std::make_unique<PdfPort>(path, directory, paper);
}

}  // namespace torvik::platform
