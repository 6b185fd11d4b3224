// The cups: and cups-raw: ports and the default-destination probe. Every exchange with
// the server runs on a connection of its own with short time-outs, so a server that is
// gone, stopped part way or never answers costs a few seconds at most.
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/printer/cups_queue_status.h"
#include "platform/printer/pdf_document.h"
#include "platform/printer/spool_ports.h"

namespace torvik::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectMs = 3000;
constexpr double kWaitSeconds = 3;  // without progress, a request is given up
constexpr auto kStatusReuse = std::chrono::seconds(1);
constexpr std::size_t kChunk = 64 * 1024;

// libcups would otherwise ask for a password on the terminal the screen is drawn on;
// without one a queue that wants a login refuses the job, and the status says so.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

bool validQueueName(const std::string& name) {
  if (name.size() > 127) return false;
  for (unsigned char c : name) {
    if (c <= 0x20 || c >= 0x7F || c == '/' || c == '\\' || c == '#' || c == '?' ||
        c == '\'' || c == '"') {
      return false;
    }
  }
  return true;
}

std::string printerUri(const std::string& queue) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                   ippPort(), "/printers/%s", queue.c_str());
  return uri;
}

std::string serverName() {
  const char* server = cupsServer();
  return server != nullptr ? server : "";
}

int onTimeout(http_t*, void* data) {
  *static_cast<bool*>(data) = true;
  return 0;
}

class Connection {
 public:
  Connection(int connectMs, double waitSeconds) {
    cupsSetPasswordCB2(noPassword, nullptr);
    auto start = Clock::now();
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         connectMs, nullptr);
    if (http_ == nullptr) {
      bool slow = Clock::now() - start >= std::chrono::milliseconds(connectMs * 9 / 10);
      status_ = slow ? kPortTimeOut : kPortNotAvailable;
      why_ = slow ? "the CUPS server " + serverName() + " does not answer"
                  : "no CUPS server at " + serverName();
      return;
    }
    httpSetTimeout(http_, waitSeconds, onTimeout, &timedOut_);
  }
  ~Connection() {
    if (http_ != nullptr) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int status() const { return status_; }
  // The server answered the last request (with the queue's state or a refusal).
  bool answered() const { return answered_; }
  bool queueMissing() const { return missing_; }
  const std::string& why() const { return why_; }

  // After a request that came back with nothing: the server went away or went quiet.
  void failed() {
    answered_ = false;
    status_ = timedOut_ ? kPortTimeOut : kPortNotAvailable;
    why_ = timedOut_ ? "the CUPS server " + serverName() + " does not answer"
                     : "the CUPS server " + serverName() + " is gone: " +
                           cupsLastErrorString();
  }
  void fail(int status, std::string why) {
    status_ = status;
    why_ = std::move(why);
  }

  // Whether the server answers at all, within the connection's wait. (An IPP request
  // first waits a fixed second for the server's go-ahead, longer than a probe may take.)
  bool ping() {
    if (http_ == nullptr) return false;
    httpClearFields(http_);
    http_status_t answer = HTTP_STATUS_ERROR;
    if (httpOptions(http_, "*") == 0) {
      while ((answer = httpUpdate(http_)) == HTTP_STATUS_CONTINUE) {
      }
      httpFlush(http_);
    }
    if (answer == HTTP_STATUS_ERROR) failed();
    return answer != HTTP_STATUS_ERROR;
  }

  // The queue to use: the one named, else the default destination. Empty on failure.
  std::string resolve(const std::string& queue) {
    if (http_ == nullptr || !queue.empty()) return http_ == nullptr ? "" : queue;
    const char* name = cupsGetDefault2(http_);
    if (name != nullptr && *name != '\0' && validQueueName(name)) return name;
    if (name == nullptr && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      failed();
    } else {
      fail(kPortNotAvailable, "CUPS has no default destination");
    }
    return "";
  }

  // The queue's state as a status byte; status() and why() tell it as well.
  int queryQueue(const std::string& queue) {
    if (http_ == nullptr) return status_;
    static const char* const kAttributes[] = {"printer-state", "printer-state-reasons",
                                              "printer-is-accepting-jobs"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(queue).c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                  nullptr, kAttributes);
    ipp_t* response = cupsDoRequest(http_, request, "/");
    if (response == nullptr) {
      failed();
      return status_;
    }
    answered_ = true;
    ipp_status_t answer = ippGetStatusCode(response);
    missing_ = answer == IPP_STATUS_ERROR_NOT_FOUND;
    if (answer > IPP_STATUS_OK_EVENTS_COMPLETE) {
      fail(kPortNotAvailable, missing_
                                  ? "no CUPS queue " + queue
                                  : "queue " + queue + ": " + cupsLastErrorString());
      ippDelete(response);
      return status_;
    }
    int state = 0;
    bool accepting = false;
    std::vector<std::string> reasons;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
      state = ippGetInteger(a, 0);
    }
    if (ipp_attribute_t* a =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
      accepting = ippGetBoolean(a, 0) != 0;
    }
    if (ipp_attribute_t* a =
            ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < ippGetCount(a); ++i) reasons.emplace_back(ippGetString(a, i, nullptr));
    }
    ippDelete(response);
    QueueStatus q = queueStatus(queue, state, accepting, reasons);
    fail(q.status, q.reason);
    return status_;
  }

  // Print-Job, carrying the whole document in one request: the server takes all of it
  // or none. False when it did not; refused tells a refusal from a lost server.
  bool submit(const std::string& queue, const std::string& title, bool raw,
              const std::string& data, bool& refused) {
    refused = false;
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF);
    std::string resource = "/printers/" + queue;
    // The length covers the request's attributes as well as the document.
    http_status_t sent =
        cupsSendRequest(http_, request, resource.c_str(), ippLength(request) + data.size());
    for (std::size_t done = 0; sent == HTTP_STATUS_CONTINUE && done < data.size();
         done += kChunk) {
      sent = cupsWriteRequestData(http_, data.data() + done,
                                  std::min(kChunk, data.size() - done));
    }
    // A server that refuses part way (a size limit) answers before it has read it all:
    // the answer is then waiting although the writing failed.
    bool answering = sent == HTTP_STATUS_CONTINUE || sent == HTTP_STATUS_OK ||
                     httpGetReady(http_) > 0;
    ipp_t* response = answering ? cupsGetResponse(http_, resource.c_str()) : nullptr;
    ippDelete(request);
    http_status_t refusal = httpGetStatus(http_);
    if (response == nullptr && refusal >= HTTP_STATUS_BAD_REQUEST) {
      answered_ = refused = true;
      fail(kPortNotAvailable, "queue " + queue + " refused the job: " + httpStatus(refusal));
      return false;
    }
    if (response == nullptr) {
      failed();
      return false;
    }
    answered_ = true;
    ipp_status_t answer = ippGetStatusCode(response);
    ippDelete(response);
    if (answer > IPP_STATUS_OK_EVENTS_COMPLETE) {
      refused = true;
      fail(kPortNotAvailable, "queue " + queue + " refused the job: " + cupsLastErrorString());
      return false;
    }
    return true;
  }

 private:
  http_t* http_ = nullptr;
  bool timedOut_ = false;
  bool answered_ = false;
  bool missing_ = false;
  int status_ = kPortReady;
  std::string why_;
};

class CupsPort : public PrinterPort {
 public:
  CupsPort(std::string queue, bool raw, Paper paper)
      : queue_(std::move(queue)), raw_(raw), paper_(std::move(paper)),
        format_(pageFormatFor(paper_)) {}

  void beginDocument(const DocumentInfo& document) override {
    dropDocument();
    document_ = document;
    open_ = true;
    std::string error;
    if (!raw_ && !printerFontAvailable(error)) problem_ = error;
  }

  // Takes the bytes while the queue can print; its state is asked at the first send of
  // a document and then at most once a second.
  std::size_t send(const std::string& bytes) override {
    if (!open_) beginDocument(DocumentInfo{});
    if (lastStatus_ != kPortReady || Clock::now() - lastCheck_ >= kStatusReuse) status();
    if (lastStatus_ != kPortReady) return bytes.size();
    bytes_ += bytes;
    return 0;
  }

  int status() override {
    lastCheck_ = Clock::now();
    std::string error;
    if (!raw_ && !printerFontAvailable(error)) return report(kPortNotAvailable, error);
    // A refusal while the queue looked ready (a login it wants, a size limit, a format it
    // does not take) would only come again: the document stays "not available" until it
    // is given up, or sent once more regardless.
    if (refused_) return report(kPortNotAvailable, refusal_);
    Connection c(kConnectMs, kWaitSeconds);
    std::string queue = c.resolve(queue_);
    if (!queue.empty()) c.queryQueue(queue);
    return report(c.status(), c.why());
  }

  bool endDocument() override {
    if (!open_) return true;
    if (payload_.empty()) {
      if (raw_) {
        payload_ = std::move(bytes_);
      } else {
        RenderedDocument pages = renderPages(bytes_, document_.codes, format_);
        if (!pages.pages.empty()) {
          std::string error;
          if (!writePdf(pages, paper_, title(), payload_, error)) {
            report(kPortNotAvailable, error);
            return false;
          }
        }
      }
      // Nothing reached paper: no job.
      if (payload_.empty()) {
        dropDocument();
        return true;
      }
    }
    Connection c(kConnectMs, kWaitSeconds);
    std::string queue = c.resolve(queue_);
    if (queue.empty() || c.queryQueue(queue) != kPortReady) {
      report(c.status(), c.why());
      return false;
    }
    bool refused = false;
    if (!c.submit(queue, title(), raw_, payload_, refused)) {
      refused_ = refused;
      refusal_ = c.why();
      report(c.status(), c.why());
      return false;
    }
    dropDocument();
    return true;
  }

  void discardDocument() override { dropDocument(); }

  std::string description() const override {
    std::string name = queue_.empty() ? "CUPS default queue" : "CUPS queue " + queue_;
    if (raw_) name += ", raw";
    return problem_.empty() ? name : name + ": " + problem_;
  }

 private:
  int report(int status, const std::string& why) {
    lastStatus_ = status;
    problem_ = status == kPortReady ? std::string() : why;
    return status;
  }

  void dropDocument() {
    open_ = false;
    refused_ = false;
    bytes_.clear();
    bytes_.shrink_to_fit();
    payload_.clear();
    payload_.shrink_to_fit();
    problem_.clear();
    lastStatus_ = -1;
  }

  std::string title() const {
    std::string t = cp437TextToUtf8(document_.title);
    if (t.empty()) t = cp437TextToUtf8(document_.fileName);
    return t.empty() ? std::string("TORVIK") : t;
  }

  std::string queue_;
  bool raw_;
  Paper paper_;
  PageFormat format_;

  bool open_ = false;
  DocumentInfo document_;
  std::string bytes_;
  std::string payload_;  // what goes to the queue, kept while it could not be delivered
  bool refused_ = false;
  std::string refusal_;
  std::string problem_;
  int lastStatus_ = -1;
  Clock::time_point lastCheck_;
};

}  // namespace

std::unique_ptr<PrinterPort> makeCupsPort(const std::string& queue, bool raw,
                                          std::string& error) {
  if (!validQueueName(queue)) {
    error = "\"" + queue + "\" is not a CUPS queue name";
    return nullptr;
  }
  Paper paper;
  if (!raw && !systemPaper(paper, error)) return nullptr;
  return std::make_unique<CupsPort>(queue, raw, paper);
}

// Connecting, and the first answer, take a third of the time each; a server that has
// answered once is taken to answer the two requests that follow.
std::string probeCupsDefaultDestination(int timeoutMs) {
  int step = std::max(timeoutMs / 3, 1);
  Connection c(step, step / 1000.0);
  if (!c.ping()) return "";
  std::string queue = c.resolve("");
  if (queue.empty()) return "";
  c.queryQueue(queue);
  return c.answered() && !c.queueMissing() ? queue : "";
}

}  // namespace torvik::platform
