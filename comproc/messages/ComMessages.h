#pragma once
// The client message protocol of the communication process, shared by the
// process and the client library: window messages, the dwData codes of the
// WM_COPYDATA blocks, service types, and the byte layout of the request and
// reply headers and of the login, logout and status blocks.
#include <cstddef>
#include <cstdint>

namespace comproc {

// Window messages between the process and its clients.
inline constexpr std::uint32_t WM_COMM_CONTROL = 3024;
inline constexpr std::uint32_t WM_COMM_STATUS = 3025;
inline constexpr std::uint32_t WM_COMM_MODULE_REPLY = 3030;
inline constexpr std::uint32_t WM_COMM_MODULE_PUSH = 3032;
// To a client window the process dropped from its tables while it did not
// read its messages: register for status and subscribe again.
inline constexpr std::uint32_t WM_COMM_REJOIN = 3027;

// dwData codes of the WM_COPYDATA blocks.
inline constexpr std::uintptr_t CD_REQUEST = 100;
inline constexpr std::uintptr_t CD_REPLY = 101;
inline constexpr std::uintptr_t CD_SUBSCRIBE = 102;
inline constexpr std::uintptr_t CD_PUSH = 103;
inline constexpr std::uintptr_t CD_UNSUBSCRIBE = 104;
inline constexpr std::uintptr_t CD_LOGIN = 105;
inline constexpr std::uintptr_t CD_LOGOUT = 106;
inline constexpr std::uintptr_t CD_STATUS = 109;

// Service types (byte 54).
inline constexpr char SVC_REQUEST = '1';
inline constexpr char SVC_SUBSCRIBE = '2';
inline constexpr char SVC_UNSUBSCRIBE = '3';
inline constexpr char SVC_REPLY = '4';
inline constexpr char SVC_PUSH = '5';
inline constexpr char SVC_CONTROL = '9';

// Server numbers with a meaning of their own.
inline constexpr int SERVER_LOGIN = 101;
inline constexpr int SERVER_MODULE_FIRST = 900;
inline constexpr int SERVER_STATUS = 999;

// Header layout (byte positions from 0).
namespace hdr {
inline constexpr std::size_t DataLength = 0, DataLengthSize = 5;
inline constexpr std::size_t ServerNo = 5, ServerNoSize = 3;
inline constexpr std::size_t TrId = 8, TrIdSize = 8;
inline constexpr std::size_t Subject = 16, SubjectSize = 32;
inline constexpr std::size_t SvcType = 54;
inline constexpr std::size_t SubjectFlag = 55;
inline constexpr std::size_t PushExtra = 60, PushExtraSize = 12;
inline constexpr std::size_t ClientUse = 72;
inline constexpr std::size_t ClientWindow = 76;
inline constexpr std::size_t RequestKey = 80;
inline constexpr std::size_t ResultCode = 88, ResultCodeSize = 4;
inline constexpr std::size_t ResultMessage = 92, ResultMessageSize = 80;
inline constexpr std::size_t RequestSize = 88;
inline constexpr std::size_t ReplySize = 172;
// What a reply's DataLength counts before its data: ResultCode and ResultMessage.
inline constexpr std::size_t ReplyExtra = ReplySize - RequestSize;
inline constexpr int MaxDataLength = 99999;
} // namespace hdr

// Client blocks.
inline constexpr std::size_t LoginBlockSize = 88;
inline constexpr std::size_t LogoutBlockSize = 4;
inline constexpr std::size_t StatusBlockSize = 92;
inline constexpr std::size_t StatusTextSize = 80;

// Login block: GroupID, UserID, PassWd and PublicKey, blank-padded text.
namespace login {
inline constexpr std::size_t GroupId = 0, GroupIdSize = 4;
inline constexpr std::size_t UserId = 4, UserIdSize = 32;
inline constexpr std::size_t PassWd = 36, PassWdSize = 20;
inline constexpr std::size_t PublicKey = 56, PublicKeySize = 32;
} // namespace login

// Status block: server and status as 4-byte little-endian integers, then 4
// reserved bytes and the text, ending at its first zero byte.
namespace status {
inline constexpr std::size_t Server = 0;
inline constexpr std::size_t Status = 4;
inline constexpr std::size_t Text = 12;
} // namespace status

} // namespace comproc
