/*
 * Answers switch queries from the kernel's switches, and keeps a process-wide in-memory system
 * log. Each query reads vl::platform::kernel::switches() afresh on every call.
 * ERROR_ask_system_log_stream opens the log lazily through open_memstream. SYSLOG_text flushes it
 * and copies out what has been written so far. SYSLOG_clear closes the stream and frees its
 * buffer, so the next ask opens an empty log.
 */
#include "server_info/server_info.hxx"

#include "kernel/switches.hxx"
#include "pom/entry.hxx"

#include <cstdlib>
#include <string>

using namespace vl::platform::store;

status_t EffectivityMode::isInV7Mode(bool& inV7Mode) {
    // A nonzero code from enter ends the query before inV7Mode is written.
    if (int rc = enter("EffectivityMode::isInV7Mode")) return status_t(rc);
    inV7Mode = vl::platform::kernel::switches().v7Mode;
    return status_t::OK;
}

int SubscriptionManager::isEnabled() { return vl::platform::kernel::switches().subscription ? 1 : 0; }

int PartBOMService::isPartBOMUsageEnabled(bool* enabled) const {
    if (int rc = enter("PartBOMService::isPartBOMUsageEnabled")) return rc;
    // A null pointer is accepted: the switch is not read out and 0 is still returned.
    if (enabled) *enabled = vl::platform::kernel::switches().partBom;
    return 0;
}

PartBOMService* PartBOMServiceFactory::getPartBOMServiceInstance() {
    // A single function-local instance, made on the first call, is handed to every caller.
    static PartBOMService service;
    return &service;
}

namespace {

struct SystemLog {
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* stream = nullptr;
    void open() {
        if (!stream) stream = open_memstream(&buffer, &size);
    }
};

SystemLog& systemLog() {
    static SystemLog log;
    return log;
}

}  // namespace

FILE* ERROR_ask_system_log_stream() {
    SystemLog& l = systemLog();
    l.open();
    return l.stream;
}

namespace vl::platform {

std::string SYSLOG_text() {
    SystemLog& l = systemLog();
    // Before the first ask there is no stream, and the text is empty.
    if (!l.stream) return {};
    // The flush makes buffer and size reflect every write so far.
    std::fflush(l.stream);
    return std::string(l.buffer ? l.buffer : "", l.size);
}

void SYSLOG_clear() {
    SystemLog& l = systemLog();
    if (!l.stream) return;
    std::fclose(l.stream);
    std::free(l.buffer);
    l.buffer = nullptr;
    l.size = 0;
    l.stream = nullptr;
}

}  // namespace vl::platform
