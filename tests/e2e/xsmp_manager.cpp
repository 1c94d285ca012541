// A minimal X session manager for the end-to-end tests: it speaks XSMP through libSM
// and libICE, the same libraries a desktop's session manager uses, so the program sees
// a real peer. It listens, prints "listening <SESSION_MANAGER value>" and then one line
// per event of a client:
//   registered | properties | save-done <0|1> | interact | interact-done | closed
// and takes one command per line on standard input, sent to every client:
//   save      SaveYourself: local, no shutdown, no interaction (a checkpoint)
//   logout    SaveYourself: both, shutdown, any interaction (the start of a logout)
//   die       Die (the end of a logout)
//   cancel    ShutdownCancelled
// It ends at the end of its input.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Client {
    SmsConn sms = nullptr;
    IceConn ice = nullptr;
    bool shutdownSave = false;
};

std::vector<IceConn> connections; // accepted, in setup or registered
std::vector<Client> clients;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Client *findClient(SmsConn sms)
{
    for (Client &c : clients)
        if (c.sms == sms)
            return &c;
    return nullptr;
}

void dropConnection(IceConn ice)
{
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (it->ice == ice) {
            SmsCleanUp(it->sms);
            clients.erase(it);
            say("closed");
            break;
        }
    }
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (*it == ice) {
            connections.erase(it);
            IceSetShutdownNegotiation(ice, False);
            IceCloseConnection(ice);
            break;
        }
    }
}

// Everyone on this machine may connect: the test's X server is private already.
Bool acceptAnyHost(char *)
{
    return True;
}

void ignoreIoError(IceConn) {}

Status registerClient(SmsConn sms, SmPointer, char *)
{
    char *id = SmsGenerateClientID(sms);
    static int serial = 0;
    std::string fallback = "1tamzo-test-" + std::to_string(++serial);
    SmsRegisterClientReply(sms, id ? id : fallback.data());
    if (id)
        std::free(id);
    say("registered");
    // What XSMP asks of a manager for a client that is new to the session.
    SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void interactRequest(SmsConn sms, SmPointer, int)
{
    say("interact");
    SmsInteract(sms);
}

void interactDone(SmsConn, SmPointer, Bool)
{
    say("interact-done");
}

void saveYourselfRequest(SmsConn sms, SmPointer, int saveType, Bool shutdown, int style, Bool fast,
                         Bool)
{
    SmsSaveYourself(sms, saveType, shutdown, style, fast);
}

void phase2Request(SmsConn sms, SmPointer)
{
    SmsSaveYourselfPhase2(sms);
}

void saveYourselfDone(SmsConn sms, SmPointer, Bool success)
{
    say(success ? "save-done 1" : "save-done 0");
    // A checkpoint ends with SaveComplete; a shutdown waits for Die or a cancel.
    Client *c = findClient(sms);
    if (c && !c->shutdownSave)
        SmsSaveComplete(sms);
}

void closeConnection(SmsConn sms, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    if (Client *c = findClient(sms))
        dropConnection(c->ice);
}

void setProperties(SmsConn, SmPointer, int count, SmProp **props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
    say("properties");
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn sms, SmPointer)
{
    SmsReturnProperties(sms, 0, nullptr);
}

Status newClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *cb, char **)
{
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = registerClient;
    cb->interact_request.callback = interactRequest;
    cb->interact_done.callback = interactDone;
    cb->save_yourself_request.callback = saveYourselfRequest;
    cb->save_yourself_phase2_request.callback = phase2Request;
    cb->save_yourself_done.callback = saveYourselfDone;
    cb->close_connection.callback = closeConnection;
    cb->set_properties.callback = setProperties;
    cb->delete_properties.callback = deleteProperties;
    cb->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    clients.push_back({sms, SmsGetIceConnection(sms), false});
    return 1;
}

void command(const std::string &line)
{
    for (Client &c : clients) {
        if (line == "save") {
            c.shutdownSave = false;
            SmsSaveYourself(c.sms, SmSaveLocal, False, SmInteractStyleNone, False);
        } else if (line == "logout") {
            c.shutdownSave = true;
            SmsSaveYourself(c.sms, SmSaveBoth, True, SmInteractStyleAny, False);
        } else if (line == "die") {
            SmsDie(c.sms);
        } else if (line == "cancel") {
            c.shutdownSave = false;
            SmsShutdownCancelled(c.sms);
        }
    }
    // The messages go out now, not with the next one.
    for (Client &c : clients)
        IceFlush(c.ice);
}
} // namespace

int main()
{
    char error[256] = "";
    IceSetIOErrorHandler(ignoreIoError);
    if (!SmsInitialize("tamzo-test", "1.0", newClient, nullptr, acceptAnyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
    char *ids = IceComposeNetworkIdList(count, listeners);
    std::printf("listening %s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string input;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn ice : connections)
            fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
        const std::vector<IceConn> polled = connections;
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;

        if (fds[0].revents) {
            char chunk[256];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0)
                break;
            input.append(chunk, n);
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                command(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[1 + i].revents)
                continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(listeners[i], &status);
            if (ice && status == IceAcceptSuccess)
                connections.push_back(ice);
        }
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (!fds[1 + count + k].revents)
                continue;
            const IceProcessMessagesStatus status = IceProcessMessages(polled[k], nullptr, nullptr);
            if (status != IceProcessMessagesSuccess)
                dropConnection(polled[k]);
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
