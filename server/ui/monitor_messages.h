// The two registered window messages through which a serial channel reports each byte it
// wrote or read to its monitor window: the byte (sign-extended; only its low 8 bits count) in
// wParam, 0 in lParam, result 1.
//
// The globals are defined, and registered, by the start-up translation unit of the module
// that links the monitor (after its class factories, before its application object), so
// their order is written down in one place:
//
//     UINT g_sendCharMsg = RegisterWindowMessageA(kSendCharMessageName);
//     UINT g_receiveCharMsg = RegisterWindowMessageA(kReceiveCharMessageName);
#pragma once

#include "platform/window.h"

inline constexpr char kSendCharMessageName[] = "MSG_V24MONITOR_SEND_CHAR";
inline constexpr char kReceiveCharMessageName[] = "MSG_V24MONITOR_RECEIVE_CHAR";

// 0 until registered; a registered-message entry whose id is 0 matches nothing.
extern UINT g_sendCharMsg;
extern UINT g_receiveCharMsg;
