/*
 * Holds the installer's user messages as a table of English and Chinese texts indexed by
 * MessageId, and looks one up for a given language. MessageText checks the id against
 * kMessageCount and picks the column from the language.
 */
#include "installer/messages.h"

namespace installer {

// Rows must stay in MessageId order and number kMessageCount, because ids are used directly as row
// indices; column 0 is English and column 1 Chinese.
const wchar_t* const messageTable[kMessageCount][2] = {
    {L"Server error, please try again later!",
     L"服务器返回错误，请您稍后再试！"},
    {L"Overwrite Install", L"覆盖安装"},
    {L"There is not enough disk space, please free sufficient space for "
     L"installation first.",
     L"硬盘空间不足，请清理后继续安装"},
    {L"Downloading apk file... Please wait", L"正在下载apk文件，请稍等..."},
    {L"Not enough physical memory available to install current configured "
     L"settings",
     L"机器内存不足，当前配置无法安装"},
    {L"This CPU model is currently not supported, installation cannot be "
     L"completed",
     L"暂不支持此CPU型号，无法完成安装"},
    {L"Operating system version too old, please update before installation.",
     L"操作系统版本过低，请升级系统后安装"},
    {L"The file system of the selected destination directory is FAT32, under "
     L"which the maximum size of a single file is limited to 4G. Running "
     L"under this setting may cause APP Player system error. It is suggested "
     L"that you change the file format to NTFS.",
     L"选择的安装目录文件系统为FAT32格式,其最大单文件不能超过4G,"
     L"长期使用可能会导致模拟器系统问题，建议切换到NTFS格式。"},
    {L"Fail to uncompress Qiv installer, please get the full installer from "
     L"our official website and try again.",
     L"安装文件解压失败，请重新下载安装文件后再次尝试。"},
    {L"Fail to download the installer. You do not have enough space on disc "
     L"C.",
     L"安装包下载失败，您的C盘空间过小！"},
    {L"Your graphics card driver is outdated, we recommend you to update it "
     L"first.",
     L"您的显卡驱动版本过低，建议尽快更新。"},
    {L"Please set your screen resolution to True Color (32 bit)",
     L"分辨率设置错误，请设置为32位真彩色"},
    {L"Please download the latest installer from our official website.",
     L"请到官网下载使用最新版的下载器！"},
    {L"This install will delete all previous apps and data. To backup your "
     L"data",
     L"本次安装会删除原有应用和数据，如需保存数据请点击备份。"},
    {L"Processor info error, restart installer please!",
     L"处理器信息错误，请重启安装器！"},
    {L"Couldn't install Qiv App Player. This can occur if the previous "
     L"version is still in progress or the installer is falsely blocked by "
     L"antivirus. Please end any Qiv progress in Task Manager or quit "
     L"antivirus and try install again.",
     L"原文件可能正在运行或被杀毒软件占用，请结束进程后重新安装。"},
};

const wchar_t* MessageText(MessageId id, int language) {
  // An id below 0 or at or above kMessageCount gives an empty string instead of an out-of-range
  // read. Any language other than kLanguageChinese falls to column 0, so for example language 2
  // gives the English text.
  if (id < 0 || id >= kMessageCount) return L"";
  return messageTable[id][language == kLanguageChinese ? 1 : 0];
}

}  // namespace installer
