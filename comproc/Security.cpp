#include "Security.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>

#include <platform/fs.h>
#include <platform/text.h>

#include "Trace.h"

namespace comproc {

namespace {

// The process's single callback object, shared by every module. It is made
// at the first call of the provider and never freed: a module's threads may
// hold it as long as the process lives. Callbacks reach the attached module
// map; while none is attached they are ignored.
class CKivComInterfaceImpl final : public IKivComInterface {
public:
    static CKivComInterfaceImpl& instance()
    {
        static CKivComInterfaceImpl* const object = new CKivComInterfaceImpl;
        return *object;
    }

    void attach(IModuleSink* sink)
    {
        std::lock_guard guard(m_lock);
        m_sink = sink;
    }

    // From now on callbacks pass `sink` by; returns once none of them is
    // still running.
    void detach(IModuleSink* sink)
    {
        std::unique_lock lock(m_lock);
        if (m_sink == sink)
            m_sink = nullptr;
        m_idle.wait(lock, [this] { return m_running == 0; });
    }

    int Reserved(int, int) override { return 0; }

    void OnReply(int requestKey, int resultCode, const char* resultMessage, int length, const char* data) override
    {
        run([&](IModuleSink& sink) { sink.moduleReply(requestKey, resultCode, resultMessage, length, data); });
    }

    void OnPush(int, const char* trId, const char* subject, int length, const char* data) override
    {
        run([&](IModuleSink& sink) { sink.modulePush(trId, subject, length, data); });
    }

private:
    template <class F>
    void run(F&& call)
    {
        IModuleSink* sink = nullptr;
        {
            std::lock_guard guard(m_lock);
            if (!m_sink)
                return;
            sink = m_sink;
            ++m_running;
        }
        call(*sink);
        std::lock_guard guard(m_lock);
        if (--m_running == 0)
            m_idle.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_idle;
    IModuleSink* m_sink = nullptr;
    int m_running = 0;
};

int callbackProvider(int, IKivComInterface** out)
{
    if (out)
        *out = &CKivComInterfaceImpl::instance();
    return 1;
}

// A text a module passed, up to its zero byte and at most `width` bytes,
// blank-padded to `width`: the form the subscription table keeps.
std::string padded(const char* text, std::size_t width)
{
    std::string out = text ? std::string(text, strnlen(text, width)) : std::string();
    out.resize(width, ' ');
    return out;
}

} // namespace

CSecurityMap::CSecurityMap(CPacketTables& tables, IClientWindows& clients)
    : m_tables(tables), m_clients(clients), m_folder(platform::fs::exeDir())
{
}

CSecurityMap::~CSecurityMap()
{
    FreeAll();
}

std::shared_ptr<CSecurity> CSecurityMap::find(int server) const
{
    std::lock_guard guard(m_mapLock);
    const auto it = m_modules.find(server);
    return it == m_modules.end() ? nullptr : it->second;
}

bool CSecurityMap::isLoaded(int server) const
{
    return find(server) != nullptr;
}

int CSecurityMap::Load(int server, const std::string& library)
{
    if (find(server))
        return 0;
    Trace("Security[%d] [%s]", server, library.c_str());
    // The name comes from the login server's answer: only a bare file name
    // is taken, and only from the installation folder, so no answer can make
    // the process load code from elsewhere.
    auto module = std::make_shared<CSecurity>();
    module->library = platform::lib::Library::openFromDir(m_folder, library);
    if (!module->library) {
        Trace("ERROR SECURITY LOAD ERROR [%s]", library.c_str());
        return -1;
    }
    module->server = server;
    module->name = library;
    module->Login = module->library.symbol<KivLoginFn>("Login");
    module->Logout = module->library.symbol<KivLogoutFn>("Logout");
    module->Start = module->library.symbol<KivStartFn>("Start");
    module->Rq = module->library.symbol<KivRequestFn>("Rq");
    module->Sb = module->library.symbol<KivRequestFn>("Sb");
    module->Sbc = module->library.symbol<KivRequestFn>("Sbc");
    module->RegCallBack = module->library.symbol<KivRegCallBackFn>("RegCallBack");
    if (!module->RegCallBack) {
        Trace("ERROR SECURITY LOAD ERROR [%s]", library.c_str());
        return -1;
    }
    {
        std::lock_guard guard(m_mapLock);
        if (!m_attached) {
            CKivComInterfaceImpl::instance().attach(this);
            m_attached = true;
        }
    }
    module->RegCallBack(server, &callbackProvider);
    if (module->Start)
        module->Start();
    std::lock_guard guard(m_mapLock);
    m_modules[server] = std::move(module);
    return 0;
}

int CSecurityMap::Login(int server, const CLoginInfo& login)
{
    const std::shared_ptr<CSecurity> module = find(server);
    if (!module) {
        Trace("not Found Error !");
        return -1;
    }
    if (!module->Login || module->Login(login.userId.c_str(), login.passWd.c_str(), login.publicKey.c_str()) == 0) {
        Trace("Login Error");
        return -1;
    }
    return 0;
}

void CSecurityMap::Forward(const Packet& packet)
{
    const PacketView view(packet);
    if (!view.hasHeader())
        return;
    const int server = view.serverNo();
    const std::shared_ptr<CSecurity> module = find(server);
    if (!module) {
        Trace("ERROR SECURITY NO[%d]", server);
        return;
    }
    KivRequestFn* call = nullptr;
    switch (view.svcType()) {
    case SVC_REQUEST:
        call = module->Rq;
        break;
    case SVC_SUBSCRIBE:
        call = module->Sb;
        break;
    case SVC_UNSUBSCRIBE:
        call = module->Sbc;
        break;
    default:
        return;
    }
    if (!call)
        return;
    // Requests, subscriptions and unsubscriptions: the data after the 88-byte header.
    const auto* bytes = reinterpret_cast<const char*>(packet.data());
    call(0, bytes + hdr::TrId, bytes + hdr::Subject, bytes + hdr::RequestSize,
         static_cast<int>(packet.size() - hdr::RequestSize), view.requestKey());
}

void CSecurityMap::FreeAll()
{
    bool attached = false;
    {
        std::lock_guard guard(m_mapLock);
        attached = std::exchange(m_attached, false);
    }
    if (attached)
        CKivComInterfaceImpl::instance().detach(this);
    std::map<int, std::shared_ptr<CSecurity>> modules;
    {
        std::lock_guard guard(m_mapLock);
        modules.swap(m_modules);
    }
    // The libraries were opened never to be unmapped: letting go of them
    // calls no export and leaves their code in place for their threads.
    for (auto& [server, module] : modules)
        Trace("Call Free Library [%s]", module->name.c_str());
}

void CSecurityMap::moduleReply(int requestKey, int resultCode, const char* message, int length, const char* data)
{
    Trace("RECV RP Key [%d] [%s]", requestKey, platform::text::cp949ToUtf8(message ? message : "").c_str());
    if (length < 0 || (length > 0 && !data)
        || length > hdr::MaxDataLength - static_cast<int>(hdr::ReplyExtra)) {
        Trace("[ERROR] MODULE REPLY REFUSED [KEY:%d] [SIZE:%d]", requestKey, length);
        return;
    }
    const std::shared_ptr<CPacketData> entry = m_tables.findRequest(requestKey);
    if (!entry) {
        Trace("Not Found RQ [KEY:%d]", requestKey);
        return;
    }
    // The request's header, turned into a reply: result code as four
    // zero-filled digits, the message cut to 80 bytes, the data from 172.
    Packet reply = blankPacket(hdr::ReplySize + static_cast<std::size_t>(length));
    std::copy(entry->header().begin(), entry->header().end(), reply.begin());
    setSvcType(reply, SVC_REPLY);
    setDataLength(reply, static_cast<int>(hdr::ReplyExtra) + length);
    char code[16];
    std::snprintf(code, sizeof code, "%04d", resultCode);
    putText(reply, hdr::ResultCode, hdr::ResultCodeSize, code);
    putText(reply, hdr::ResultMessage, hdr::ResultMessageSize,
            message ? std::string_view(message, strnlen(message, hdr::ResultMessageSize)) : std::string_view());
    if (length > 0)
        std::memcpy(reply.data() + hdr::ReplySize, data, static_cast<std::size_t>(length));
    entry->putIntoRing(reply);
    m_clients.queueMessage(entry->clientWindow(), WM_COMM_MODULE_REPLY, requestKey, length);
}

void CSecurityMap::modulePush(const char* trId, const char* subject, int length, const char* data)
{
    if (length < 0 || length > MaxPushData || (length > 0 && !data)) {
        Trace("[ERROR] MODULE PUSH REFUSED [SIZE:%d]", length);
        return;
    }
    // The subscription table keeps TR ids and subjects blank-padded to their
    // fields; a module passes them zero-terminated.
    const std::string tr = padded(trId, hdr::TrIdSize);
    const std::string subj = padded(subject, hdr::SubjectSize);
    const SubscriptionPtr subscription = m_tables.findByName(tr, subj);
    if (!subscription) {
        Trace("Not Found SB [SIZE:%d][TRID:%.8s][SUBJECT:%s]", length, tr.c_str(), subj.c_str());
        return;
    }
    Packet push = blankPacket(hdr::RequestSize + static_cast<std::size_t>(length));
    setDataLength(push, length);
    setServerNo(push, subscription->keptServer());
    setTrId(push, tr);
    setSubject(push, subj);
    setSvcType(push, SVC_PUSH);
    setRequestKey(push, subscription->key());
    if (length > 0)
        std::memcpy(push.data() + hdr::RequestSize, data, static_cast<std::size_t>(length));
    int slot = 0;
    const std::vector<Handle> windows = subscription->publish(push, &slot);
    for (const Handle window : windows)
        m_clients.queueMessage(window, WM_COMM_MODULE_PUSH, subscription->key() + slot,
                             static_cast<std::intptr_t>(push.size()));
}

} // namespace comproc
