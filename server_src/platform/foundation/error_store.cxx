/*
 * Keeps one process-wide list of stored errors as parallel arrays: message, severity, code,
 * message pointer and advice position, with one entry per error and every array in the same order.
 * The storing functions build a message and append it through keep. extend_last and
 * forget_last_error touch only the newest entry, and only when its code matches. ask hands out
 * views of the arrays. The IFail constructors store their error here unless built with
 * AlreadyStored.
 */
#include "foundation/error_store.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/ifail.hxx"

#include <deque>
#include <string>
#include <vector>

namespace {

// Each function that changes the store changes all five containers together, so one index names
// the same error in each.
struct Store {
    std::deque<std::string> messages;  // deque: stable addresses for c_str()
    std::vector<int> severities;
    std::vector<int> codes;
    std::vector<const char*> texts;
    std::vector<std::size_t> adviceAt;  // where a message's advice begins; npos: none
};

Store& store() {
    static Store s;
    return s;
}

void keep(Store& s, int severity, int code, std::string message, std::size_t adviceAt) {
    s.messages.push_back(std::move(message));
    s.severities.push_back(severity);
    s.codes.push_back(code);
    s.adviceAt.push_back(adviceAt);
    // texts is rebuilt from messages on every append, so each pointer matches its message.
    s.texts.clear();
    for (auto& m : s.messages) s.texts.push_back(m.c_str());
}

int put(int severity, int code, const char* const* texts) {
    std::string message;
    // Each text says something of its own (48053: the item, then the
    // revision): none is dropped.
    for (int i = 0; i < VL_ERROR_TEXTS; ++i)
        if (texts[i] && *texts[i]) {
            // Texts that are non-null and non-empty are joined with ", ": t1 "A", t2 null, t3 "B"
            // gives "A, B". When none is given, the code's own text is used.
            if (!message.empty()) message += ", ";
            message += texts[i];
        }
    if (message.empty()) message = ERROR_code_text(code);
    keep(store(), severity, code, std::move(message), std::string::npos);
    return code;
}

}  // namespace

int ERROR_store(int severity, int code, const char* t1, const char* t2, const char* t3, const char* t4,
                const char* t5, const char* t6, const char* t7) {
    const char* texts[VL_ERROR_TEXTS] = {t1, t2, t3, t4, t5, t6, t7};
    return put(severity, code, texts);
}

int ERROR_store_initial_error(int severity, int code, const char* t1, const char* t2, const char* t3,
                              const char* t4, const char* t5, const char* t6, const char* t7) {
    const char* texts[VL_ERROR_TEXTS] = {t1, t2, t3, t4, t5, t6, t7};
    return put(severity, code, texts);
}

int ERROR_store_about(int severity, int code, const std::string& detail) {
    if (detail.empty()) return ERROR_store(severity, code);
    // The temporary string lives until ERROR_store returns, and put copies its text before then.
    return ERROR_store(severity, code, (ERROR_code_text(code) + ": " + detail).c_str());
}

int ERROR_store_advised(int severity, int code, const char* text, const char* advice) {
    std::string message = text ? text : "";
    // at is the text's length, so text "Bad" with advice "retry" gives "Bad; retry" and at 3. A
    // null advice still leaves "Bad; ".
    const std::size_t at = message.size();
    message += "; ";
    message += advice ? advice : "";
    keep(store(), severity, code, std::move(message), at);
    return code;
}

void ERROR_store_extend_last(int code, const char* more) {
    Store& s = store();
    if (s.codes.empty() || s.codes.back() != code || !more) return;
    std::string& message = s.messages.back();
    std::size_t& at = s.adviceAt.back();
    const std::size_t n = std::char_traits<char>::length(more);
    if (at == std::string::npos) {
        message += more;
    } else {
        // With "Bad; retry", at 3 and more " x", the message becomes "Bad x; retry" and at becomes
        // 5, so a later extension again lands before the advice.
        message.insert(at, more, n);
        at += n;
    }
    // Growing the message can move its characters, so the kept pointer is refreshed.
    s.texts.back() = message.c_str();
}

void ERROR_store_clear() {
    Store& s = store();
    s.messages.clear();
    s.severities.clear();
    s.codes.clear();
    s.texts.clear();
    s.adviceAt.clear();
}

void ERROR_store_forget_last_error(int code) {
    Store& s = store();
    if (s.codes.empty() || s.codes.back() != code) return;
    s.messages.pop_back();
    s.severities.pop_back();
    s.codes.pop_back();
    s.texts.pop_back();
    s.adviceAt.pop_back();
}

int ERROR_store_ask(int* count, const int** severities, const int** codes, const char* const** texts) {
    // An empty store still yields non-null pointers, to these one-element arrays.
    static const int noInts[1] = {0};
    static const char* const noTexts[1] = {nullptr};
    Store& s = store();
    if (count) *count = static_cast<int>(s.codes.size());
    if (severities) *severities = s.severities.empty() ? noInts : s.severities.data();
    if (codes) *codes = s.codes.empty() ? noInts : s.codes.data();
    if (texts) *texts = s.texts.empty() ? noTexts : s.texts.data();
    return 0;
}

int ERROR_store_ask_last_ifail() {
    Store& s = store();
    return s.codes.empty() ? 0 : s.codes.back();
}

std::string ERROR_code_text(int code) {
    for (const auto& known : vl::platform::kErrorTexts)
        if (known.code == code) return known.text;
    // An unlisted code such as 42 gives "Error 42".
    return "Error " + std::to_string(code);
}

IFail::IFail() = default;

IFail IFail::about(int code, const std::string& detail) {
    // ERROR_store_about stores the error with severity 3. AlreadyStored then builds the exception
    // without storing it a second time.
    return IFail(ERROR_store_about(3, code, detail), AlreadyStored{});
}

IFail::IFail(int code, const char* t1, const char* t2, const char* t3, const char* t4, const char* t5,
             const char* t6, const char* t7)
    : m_code(code) {
    // Errors from the library's own checks are always stored with severity 3.
    ERROR_store(3, code, t1, t2, t3, t4, t5, t6, t7);
}
