// Placeholder until the INI engine lands.
#include "storage/clsIniFiles.h"

QString IniValueText(const IniValue&) { return {}; }
void clsIniFiles::IniFileName(const QString& strNewValue) { m_fileName = strNewValue; }
qint32 clsIniFiles::EnumSection(QStringList&) { return 0; }
qint32 clsIniFiles::EnumKey(const IniValue&, QStringList&) { return 0; }
QString clsIniFiles::ReadData(const IniValue&, const IniValue&, const IniValue& Default) { return IniValueText(Default); }
void clsIniFiles::WriteData(const QString&, const IniValue&, const IniValue&) {}
void clsIniFiles::RemoveKey(const IniValue&, const IniValue&) {}
void clsIniFiles::RemoveSection(const IniValue&) {}
void clsIniFiles::BeginBatch() {}
bool clsIniFiles::EndBatch() { return true; }
qint32 clsIniFiles::SplitNullList(QString&, QStringList&) { return 0; }
