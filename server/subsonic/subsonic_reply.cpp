/*
 * Reads a method's parameters from the query string, and also from the body for a POST form, then
 * wraps each answer in the API's envelope as compact JSON or as XML. Params keeps every value of a
 * name in arrival order, with query pairs ahead of form pairs. okReply and failureReply both go
 * through subsonicEnvelope, which adds the version fields and picks the format from the "f"
 * parameter. The XML form is built by walking the JSON object recursively.
 */
#include "subsonic_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QXmlStreamWriter>

namespace orvane::server::subsonic {

namespace {

// The pairs of a query or form as HTML forms send them: "+" is a space, "%2B" a plus.
void addParamPairs(QHash<QString, QStringList>& values, const QUrlQuery& query)
{
  // Each '+' becomes '%20' before percent-decoding, so a real plus sent as '%2B' survives:
  // "a+b%2Bc" decodes to "a b+c". Fully encoded text is plain ASCII, so toLatin1 loses nothing.
  const auto decoded = [](QString text) {
    return QUrl::fromPercentEncoding(text.replace(u'+', QStringLiteral("%20")).toLatin1());
  };
  // A repeated name appends instead of replacing, and that list is what values() counts against
  // atMost.
  for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded))
    values[decoded(name)].append(decoded(value));
}

QString attributeText(const QJsonValue& value)
{
  if (value.isBool())
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.isDouble()) {
    const double number = value.toDouble();
    // Whole numbers skip QString::number's default six-digit 'g' format, so 12345678 prints as
    // "12345678" and not "1.23457e+07"; fractions still use it.
    return number == double(qint64(number)) ? QString::number(qint64(number)) : QString::number(number);
  }
  return value.toString();
}

void writeXmlElement(QXmlStreamWriter& xml, const QString& name, const QJsonObject& object)
{
  xml.writeStartElement(name);
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Attributes must all be written before any child or text, so this first pass writes only
    // plain values. "value" is kept back as the element's text, and nulls are dropped.
    if (it.key() != QLatin1StringView("value") && !it.value().isObject() && !it.value().isArray() && !it.value().isNull())
      xml.writeAttribute(it.key(), attributeText(it.value()));
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.value().isObject()) {
      // A nested object becomes a child element named by its key.
      writeXmlElement(xml, it.key(), it.value().toObject());
    } else if (it.value().isArray()) {
      // An array repeats its key once per item, so a "line" array of three objects gives three
      // sibling line elements.
      for (const QJsonValue item : it.value().toArray()) {
        if (item.isObject()) {
          writeXmlElement(xml, it.key(), item.toObject());
        } else {
          // Non-object items become elements that hold only text.
          xml.writeStartElement(it.key());
          xml.writeCharacters(attributeText(item));
          xml.writeEndElement();
        }
      }
    }
  }
  // The text is written after the child elements.
  if (object.contains(QLatin1StringView("value")))
    xml.writeCharacters(attributeText(object.value(QLatin1StringView("value"))));
  xml.writeEndElement();
}

Response subsonicEnvelope(const Params& params, QJsonObject body)
{
  // These fields go into every body, ok or failed, and replace any same-named keys the caller put
  // there.
  body.insert(QStringLiteral("version"), QString::fromLatin1(apiVersion));
  body.insert(QStringLiteral("type"), QStringLiteral("orvane"));
  body.insert(QStringLiteral("serverVersion"), QStringLiteral("1.0"));
  body.insert(QStringLiteral("openSubsonic"), true);
  // Only f=json gives JSON; any other value, or none, gives XML.
  if (params.wantsJson()) {
    return Response{200,
                    {{"Content-Type", "application/json"}},
                    QJsonDocument(QJsonObject{{QStringLiteral("subsonic-response"), body}}).toJson(QJsonDocument::Compact)};
  }
  QByteArray xmlBytes;
  QXmlStreamWriter xml(&xmlBytes);
  xml.writeStartDocument();
  xml.writeDefaultNamespace(QStringLiteral("http://subsonic.org/restapi"));
  writeXmlElement(xml, QStringLiteral("subsonic-response"), body);
  xml.writeEndDocument();
  return Response{200, {{"Content-Type", "text/xml; charset=utf-8"}}, xmlBytes};
}

}  // namespace

// Query pairs go in first, so for a name found in both the query and the form, value() returns the
// query's value.
Params::Params(const Request& request)
{
  addParamPairs(values_, request.query);
  // The header is lowercased so the match ignores case, and startsWith accepts a trailing ";
  // charset=..." part.
  const QByteArray type = request.header("content-type").toLower();
  if (request.method == "POST" && type.startsWith("application/x-www-form-urlencoded"))
    addParamPairs(values_, QUrlQuery(QString::fromUtf8(request.body)));
}

QString Params::value(const QString& name) const
{
  const QStringList found = values_.value(name);
  return found.isEmpty() ? QString() : found.first();
}

QStringList Params::values(const QString& name, qsizetype atMost) const
{
  QStringList found = values_.value(name);
  if (found.size() > atMost)
    throw Failure(genericError, QStringLiteral("Parameter '%1' must be given at most %2 times.").arg(name).arg(atMost));
  return found;
}

QString Params::required(const QString& name) const
{
  const QString found = value(name);
  // An empty value counts as missing, so "id=" throws missingParameter just like no id at all.
  if (found.isEmpty())
    throw Failure(missingParameter, QStringLiteral("Required parameter '%1' is missing.").arg(name));
  return found;
}

qint64 Params::number(const QString& name, qint64 fallback, qint64 low, qint64 high) const
{
  // A name that is present but empty also gives the fallback.
  if (!has(name) || value(name).isEmpty())
    return fallback;
  bool ok = false;
  const qint64 number = value(name).toLongLong(&ok);
  if (!ok)
    throw Failure(genericError, QStringLiteral("Parameter '%1' must be a whole number.").arg(name));
  // Text such as "12abc" throws, while a number out of range is clamped. For example,
  // number("size", 0, 0, 100000) with size=250000 returns 100000, and -5 returns 0.
  return std::clamp(number, low, high);
}

bool Params::flag(const QString& name, bool fallback) const
{
  if (!has(name))
    return fallback;
  // Once the name is present, only "true" in any letter case counts as true; "1" or "yes" give
  // false and not the fallback.
  return value(name).compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
}

bool Params::wantsJson() const { return value(QStringLiteral("f")) == QLatin1StringView("json"); }

Response okReply(const Params& params, const QString& element, const QJsonValue& payload)
{
  QJsonObject body{{QStringLiteral("status"), QStringLiteral("ok")}};
  // An empty element name gives a bare status "ok" body.
  if (!element.isEmpty())
    body.insert(element, payload);
  return subsonicEnvelope(params, body);
}

Response failureReply(const Params& params, int code, const QString& message)
{
  return subsonicEnvelope(params, {{QStringLiteral("status"), QStringLiteral("failed")},
                           {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}});
}

}  // namespace orvane::server::subsonic
