/*
 * Reads the iso-codes package's two JSON files into maps keyed by code. ReadJson loads a file's
 * bytes, EntriesOf parses them and picks the named top-level list, and each Parse function turns
 * the list's objects into records through TextField. A parse clears its map first and stops at the
 * first entry lacking a required field, so entries before that one stay in the map. A later entry
 * with the same code replaces an earlier one.
 */
#include "data/iso_codes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/io/safe_replace.h"

namespace quillo::data {

std::filesystem::path DefaultIsoCodesFolder() {
  return "/usr/share/iso-codes/json";
}

namespace {

// The list under `key` of the file's top-level object.
bool EntriesOf(const QByteArray& json, const std::string& source, const char* key,
               QJsonArray& entries, std::string* error) {
  QJsonParseError parse_error;
  QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
  // fromJson gives a null document on a syntax error; the offset in the message is a byte position
  // in `json`.
  if (document.isNull()) {
    if (error) {
      *error = source + ": not readable as JSON (" + parse_error.errorString().toStdString() +
               " at byte " + std::to_string(parse_error.offset) + ").";
    }
    return false;
  }
  // A top-level array gives an empty object here, so it is reported as a missing list.
  QJsonValue list = document.object().value(QLatin1String(key));
  if (!list.isArray()) {
    if (error) *error = source + ": the list \"" + key + "\" is missing.";
    return false;
  }
  entries = list.toArray();
  return true;
}

// False when the field is absent or not a string, and then `text` is left untouched.
bool TextField(const QJsonObject& entry, const char* field, std::string& text) {
  QJsonValue value = entry.value(QLatin1String(field));
  if (!value.isString()) return false;
  text = value.toString().toStdString();
  return true;
}

bool ReadJson(const std::filesystem::path& file, QByteArray& json, std::string* error) {
  std::string bytes;
  std::string read_error;
  if (!ReadWholeFile(file, bytes, &read_error)) {
    // Falls back to a plain message when ReadWholeFile gives none.
    if (error) *error = read_error.empty() ? "Cannot read " + file.string() : read_error;
    return false;
  }
  json = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return true;
}

}  // namespace

bool ParseIsoCountries(const QByteArray& json, const std::string& source, IsoCountries& countries,
                       std::string* error) {
  countries.clear();
  QJsonArray entries;
  if (!EntriesOf(json, source, "3166-1", entries, error)) return false;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    // An entry that is not an object becomes an empty one and fails the check below; the message
    // counts entries from 1.
    QJsonObject entry = entries[i].toObject();
    IsoCountry country;
    if (!TextField(entry, "alpha_2", country.alpha_2) || !TextField(entry, "name", country.name)) {
      if (error) {
        *error = source + ": entry " + std::to_string(i + 1) + " lacks alpha_2 or name.";
      }
      return false;
    }
    // Optional: when absent, common_name stays empty and UsualName falls back to name.
    TextField(entry, "common_name", country.common_name);
    countries[country.alpha_2] = std::move(country);
  }
  return true;
}

bool ParseIsoSubdivisions(const QByteArray& json, const std::string& source,
                          IsoSubdivisions& subdivisions, std::string* error) {
  subdivisions.clear();
  QJsonArray entries;
  if (!EntriesOf(json, source, "3166-2", entries, error)) return false;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    QJsonObject entry = entries[i].toObject();
    IsoSubdivision subdivision;
    if (!TextField(entry, "code", subdivision.code) ||
        !TextField(entry, "name", subdivision.name)) {
      if (error) *error = source + ": entry " + std::to_string(i + 1) + " lacks code or name.";
      return false;
    }
    // Optional, like common_name above; an entry without it keeps an empty type.
    TextField(entry, "type", subdivision.type);
    subdivisions[subdivision.code] = std::move(subdivision);
  }
  return true;
}

bool ReadIsoCountries(const std::filesystem::path& file, IsoCountries& countries,
                      std::string* error) {
  QByteArray json;
  return ReadJson(file, json, error) && ParseIsoCountries(json, file.string(), countries, error);
}

bool ReadIsoSubdivisions(const std::filesystem::path& file, IsoSubdivisions& subdivisions,
                         std::string* error) {
  QByteArray json;
  return ReadJson(file, json, error) &&
         ParseIsoSubdivisions(json, file.string(), subdivisions, error);
}

}  // namespace quillo::data
