// Net-SNMP's headers for the SNMPv3 session sources only. They pull in
// <syslog.h>, whose LOG_INFO and LOG_DEBUG macros would replace the library's
// own log levels, so those macros are dropped again here. Include this after
// "framework/log.h".
#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/library/lcd_time.h>
#include <net-snmp/library/snmpusm.h>

#undef LOG_INFO
#undef LOG_DEBUG
#undef LOG_EMERG
#undef LOG_ALERT
#undef LOG_CRIT
#undef LOG_ERR
#undef LOG_WARNING
#undef LOG_NOTICE
