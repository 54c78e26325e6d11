// The installer's user messages: sixteen texts, each in English and in
// Chinese. Checks and steps hand a MessageId to the controller, which looks
// the text up in the language of the run (messageLanguage) and shows it.
#pragma once

namespace installer {

// Indices into messageTable, in its order.
enum MessageId {
  MsgServerError = 0,
  MsgOverwriteInstall = 1,
  MsgDiskSpace = 2,
  MsgDownloadingApk = 3,
  MsgMemory = 4,
  MsgCpu = 5,
  MsgOsTooOld = 6,
  MsgFat32 = 7,
  MsgUncompressFailed = 8,
  MsgDownloadDiskFull = 9,
  MsgGraphicsDriver = 10,
  MsgTrueColor = 11,
  MsgLatestInstaller = 12,
  MsgDeleteOldData = 13,
  MsgProcessorInfo = 14,
  MsgCouldNotInstall = 15,
};

constexpr int kMessageCount = 16;

// Columns of messageTable (the values of messageLanguage).
constexpr int kLanguageEnglish = 0;
constexpr int kLanguageChinese = 1;

// messageTable[id][language]. Never null.
extern const wchar_t* const messageTable[kMessageCount][2];

// The text of `id` in `language`; a language other than kLanguageChinese
// gives English, an id outside the table gives "". Any thread.
const wchar_t* MessageText(MessageId id, int language);

}  // namespace installer
