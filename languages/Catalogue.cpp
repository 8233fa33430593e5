/*
 * Keeps the catalogue in service as a pointer it does not own. While none is set, reads get a
 * static empty array.
 */
#include "languages/Catalogue.h"

#include <utility>

namespace {

QJsonArray *inService = nullptr;

} // namespace

QJsonArray &builtInLanguages()
{
    static QJsonArray none;
    return inService ? *inService : none;
}

QJsonArray *setBuiltInLanguages(QJsonArray *catalogue)
{
    return std::exchange(inService, catalogue);
}
