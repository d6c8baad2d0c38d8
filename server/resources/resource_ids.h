// Ids of the library's dialog templates and of the controls its code addresses.
#pragma once

constexpr unsigned IDD_PARAMETER = 16000;
constexpr unsigned IDD_MSGBOX = 129;
constexpr unsigned IDD_EXTMSGBOX = 130;

// Parameter dialog: the first button of each radio group.
constexpr int IDC_BAUD_110 = 16000;     // 16000..16007: 110 .. 19200 bit/s
constexpr int IDC_DATABITS_7 = 16008;   // 16008, 16009: 7, 8
constexpr int IDC_STOPBITS_1 = 16010;   // 16010, 16011: 1, 2
constexpr int IDC_PARITY_NONE = 16012;  // 16012..16014: none, odd, even
constexpr int IDC_HANDSHAKE_NONE = 16015;  // 16015..16018: none, XON/XOFF, DTR/DSR, RTS/CTS
constexpr int IDC_PORT_COM1 = 16019;    // 16019..16022: COM1..COM4

// Message boxes.
constexpr int IDC_MSGBOX_MESSAGE = 1000;
constexpr int IDC_MSGBOX_TEXT = 1001;
constexpr int IDC_EXTMSGBOX_DEFBUTTON = 1002;
constexpr int IDC_EXTMSGBOX_TEXT1 = 1003;
constexpr int IDC_EXTMSGBOX_TEXT2 = 1004;
