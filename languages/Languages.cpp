// PLACEHOLDER: replaced by the languages work.
#include "languages/Languages.h"
QJsonObject findLanguage(const QString &) { return {}; }
QJsonArray loadCustomLanguages() { return {}; }
QJsonArray allLanguages() { return {}; }
QJsonObject validateDefinition(const QByteArray &) { return {}; }
void storeCustomLanguage(const QJsonObject &) {}
