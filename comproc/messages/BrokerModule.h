#pragma once
// The interface between the communication process and a broker module: a
// shared library of the securities firm that serves the servers numbered 900
// and above. The process loads the library, calls the exports below and hands
// it one callback object through which the module answers, on threads of its
// own.
//
// Texts are 8-bit (code page 949). TrId and Subject passed to Rq, Sb and Sbc
// point into the process's packet: 8 and 32 characters, not zero-terminated.
// The texts a module passes back (result message, TrId, Subject) are
// zero-terminated.
#include <cstdint>

namespace comproc {

// The process's callback object. The operations keep this order: modules
// call them through the table of virtual functions.
class IKivComInterface {
public:
    // Not used by the process; answers 0.
    virtual int Reserved(int a, int b) = 0;
    // The answer to a request made through Rq, under its request key.
    virtual void OnReply(int requestKey, int resultCode, const char* resultMessage, int length,
                         const char* data) = 0;
    // A push of a subscription made through Sb, named by its TR id and subject.
    virtual void OnPush(int unused, const char* trId, const char* subject, int length, const char* data) = 0;

protected:
    ~IKivComInterface() = default;
};

// The process's callback provider: stores the callback object in `out` and
// returns 1.
using KivCallbackProvider = int (*)(int server, IKivComInterface** out);

// The exports a module offers (C names).
using KivRegCallBackFn = void(int server, KivCallbackProvider provider);        // "RegCallBack"
using KivStartFn = void();                                                       // "Start"
using KivLoginFn = int(const char* userId, const char* passWd, const char* publicKey);  // "Login": 0 failed
using KivLogoutFn = void();                                                      // "Logout"
// "Rq", "Sb", "Sbc": (0, TrId, Subject, data, data length, RequestKey).
using KivRequestFn = void(int zero, const char* trId, const char* subject, const char* data, int length,
                          int requestKey);

} // namespace comproc
