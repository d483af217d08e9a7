// One table row as a walk hands it out (one PDU, values in column order),
// built from model objects for the row readers and converters.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/row_values.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"

// Released with the builder.
class RowBuilder {
public:
    RowBuilder() : m_pdu(lus_create_pdu()) {}
    ~RowBuilder() { m_pdu->release(); }
    RowBuilder(const RowBuilder&) = delete;
    RowBuilder& operator=(const RowBuilder&) = delete;

    RowBuilder& integer(std::int32_t v, const char* oid = "1.3.6.1.9.1") {
        return add(oid, lus_create_value_int(v, ILusValue::SYNTAX_INTEGER));
    }
    RowBuilder& gauge(std::uint32_t v, const char* oid = "1.3.6.1.9.1") {
        ILusValue* value = lus_create_value(ILusValue::SYNTAX_GAUGE32);
        value->set_uint32(v);
        return add(oid, value);
    }
    RowBuilder& text(const std::string& bytes, const char* oid = "1.3.6.1.9.1") {
        ILusValue* value = lus_create_value(ILusValue::SYNTAX_OCTETS);
        value->set_bytes(bytes.data(), bytes.size());
        return add(oid, value);
    }
    RowBuilder& object_id(const char* text, const char* oid = "1.3.6.1.9.1") {
        return add(oid, lus_create_value_text(text, ILusValue::SYNTAX_OID));
    }
    ILusPdu* pdu() { return m_pdu; }
    // The reader of the row (a row is read once).
    CZilRowReader& reader() { return m_reader; }

private:
    RowBuilder& add(const char* oid, ILusValue* value) {
        EXPECT_NE(value, nullptr);
        EXPECT_EQ(m_pdu->add(lus_create_oid_text(oid), value), 0);
        return *this;
    }
    ILusPdu* m_pdu;
    CZilRowReader m_reader{m_pdu};
};
