#pragma once
// Every error number the record-file engine leaves in IsamError. Callers
// choose their messages by these numbers, so they are part of the interface.

namespace quillo::engine {

inline constexpr int kErrMessageFileBase = 9500;  // + the I/O error of the ".MSG" write
inline constexpr int kErrPathNotFound = 9900;
inline constexpr int kErrTooManyOpenFiles = 9901;
inline constexpr int kErrFileNotFound = 9903;
inline constexpr int kErrInvalidHandle = 9904;
inline constexpr int kErrAccessRefused = 9908;  // also: another program holds the file
inline constexpr int kErrNoPageBuffers = 10000;
// Also: the index file cannot be opened, the data file's length disagrees
// with its header, or an index's root page is damaged. Answered by a rebuild.
inline constexpr int kErrNotClosedProperly = 10010;
inline constexpr int kErrRecLenTooSmall = 10020;
inline constexpr int kErrNoMemoryDescriptors = 10030;
inline constexpr int kErrNoMemorySectionBuffer = 10040;
inline constexpr int kErrTooManyKeys = 10050;
inline constexpr int kErrBadKeyLen = 10055;
inline constexpr int kErrHeaderTooManyKeys = 10060;
inline constexpr int kErrReadOnly = 10065;
inline constexpr int kErrShortRead = 10070;
inline constexpr int kErrShortWrite = 10075;
inline constexpr int kErrNotInOpenList = 10080;
inline constexpr int kErrNoMemoryCreate = 10090;
inline constexpr int kErrNoMemoryOpen = 10100;
inline constexpr int kErrPageLenNotWhole = 10120;
inline constexpr int kErrHeaderKeyLen = 10121;
inline constexpr int kErrHeaderItemsPerPage = 10122;
inline constexpr int kErrKeyTooLong = 10125;
inline constexpr int kErrPutRecordZero = 10130;
inline constexpr int kErrRecordOutOfRange = 10135;
inline constexpr int kErrOs = 10140;
inline constexpr int kErrFlushNoReopen = 10150;
inline constexpr int kErrCloseFailed = 10160;
inline constexpr int kErrBadKeyNr = 10164;
inline constexpr int kErrBrokenChain = 10170;  // also any damaged index page or counter
inline constexpr int kErrLogReplay = 10180;
inline constexpr int kErrKeyNotFound = 10200;
inline constexpr int kErrRecordLocked = 10205;
inline constexpr int kErrNoKeyAfter = 10210;
inline constexpr int kErrDataHeaderMismatch = 10215;
inline constexpr int kErrDeleteKeyMissing = 10220;
inline constexpr int kErrKeyExists = 10230;
inline constexpr int kErrNoGreaterKey = 10240;
inline constexpr int kErrNoNextKey = 10250;
inline constexpr int kErrNetStart = 10310;
inline constexpr int kErrNetStop = 10315;
inline constexpr int kErrOsReadOnly = 10397;
inline constexpr int kErrRenameToSav = 10399;
inline constexpr int kErrNoDataNoSav = 10410;
inline constexpr int kErrNoMemoryPass = 10411;
inline constexpr int kErrPassRecLen = 10412;
inline constexpr int kErrBadSectionChain = 10415;
inline constexpr int kErrReplayReadOnly = 10430;
inline constexpr int kErrLogOnReadOnly = 10440;
inline constexpr int kErrNotOpen = 10445;
inline constexpr int kErrAlreadyStarted = 10450;
inline constexpr int kErrTooFewBuffers = 10451;
inline constexpr int kErrNotStarted = 10455;
inline constexpr int kErrProgressStopped = 10460;
inline constexpr int kErrSavExists = 10465;
inline constexpr int kErrBuildKeyStopped = 10470;
inline constexpr int kErrChangeStopped = 10475;

}  // namespace quillo::engine
