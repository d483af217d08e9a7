/* SNMPv3 GET of sysDescr.0 with the static mingw Net-SNMP and libcrypto.
 *
 *   v3_smoke PEER USER SHA|MD5 AUTHPASS AES|DES PRIVPASS [EXPECTED]
 *
 * Prints the value and exits 0 when the agent answers (and, with EXPECTED,
 * the value equals it); exits 1 otherwise. */
#include <winsock2.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <stdio.h>
#include <string.h>

/* Runs one request from start to end: Winsock, library setup, session with keys derived from the
   passphrases, GET, comparison, teardown. Too few arguments give exit code 2, apart from the 1 of
   a failed request. */
int main(int argc, char **argv)
{
    if (argc < 7) {
        fprintf(stderr, "usage: %s PEER USER SHA|MD5 AUTHPASS AES|DES PRIVPASS [EXPECTED]\n", argv[0]);
        return 2;
    }
    const char *peer = argv[1], *user = argv[2], *auth = argv[3], *auth_pass = argv[4];
    const char *priv = argv[5], *priv_pass = argv[6], *expected = argc > 7 ? argv[7] : NULL;

    /* Net-SNMP resolves peers through Winsock, which must be started first. */
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        fprintf(stderr, "WSAStartup failed\n");
        return 1;
    }

    /* No configuration, persistent files or MIB files are read. */
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    /* The flags above must be set before this call, because init_snmp is what loads the
       configuration. */
    init_snmp("v3smoke");

    netsnmp_session s;
    snmp_sess_init(&s);
    s.peername = (char *)peer;
    s.version = SNMP_VERSION_3;
    /* In microseconds, so one second per try; with one retry a silent agent is asked twice. */
    s.timeout = 1000000;
    s.retries = 1;
    s.securityName = (char *)user;
    s.securityNameLen = strlen(user);
    s.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;

    /* Any word other than SHA selects MD5. Both protocol OIDs have the same length, so one length
       constant serves either. */
    const int sha = strcmp(auth, "SHA") == 0;
    s.securityAuthProto = snmp_duplicate_objid(sha ? usmHMACSHA1AuthProtocol : usmHMACMD5AuthProtocol,
                                               USM_AUTH_PROTO_SHA_LEN);
    s.securityAuthProtoLen = USM_AUTH_PROTO_SHA_LEN;
    /* Holds the buffer's capacity going in; generate_Ku replaces it with the length of the key it
       made. */
    s.securityAuthKeyLen = USM_AUTH_KU_LEN;
    if (generate_Ku(s.securityAuthProto, s.securityAuthProtoLen, (const u_char *)auth_pass,
                    strlen(auth_pass), s.securityAuthKey, &s.securityAuthKeyLen) != SNMPERR_SUCCESS) {
        fprintf(stderr, "generate_Ku (auth) failed\n");
        return 1;
    }

    const int aes = strcmp(priv, "AES") == 0;
    s.securityPrivProto = snmp_duplicate_objid(aes ? usmAESPrivProtocol : usmDESPrivProtocol,
                                               USM_PRIV_PROTO_DES_LEN);
    s.securityPrivProtoLen = USM_PRIV_PROTO_DES_LEN;
    s.securityPrivKeyLen = USM_PRIV_KU_LEN;
    /* The privacy key is also derived with the authentication hash, as USM defines it, so the
       authentication protocol is passed here too. */
    if (generate_Ku(s.securityAuthProto, s.securityAuthProtoLen, (const u_char *)priv_pass,
                    strlen(priv_pass), s.securityPrivKey, &s.securityPrivKeyLen) != SNMPERR_SUCCESS) {
        fprintf(stderr, "generate_Ku (priv) failed\n");
        return 1;
    }

    netsnmp_session *ss = snmp_open(&s);
    if (!ss) {
        snmp_sess_perror("snmp_open", &s);
        return 1;
    }

    static const oid sys_descr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
    netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_GET);
    /* A GET names the object and carries a null in place of its value. */
    snmp_add_null_var(pdu, sys_descr, OID_LENGTH(sys_descr));
    netsnmp_pdu *response = NULL;
    const int status = snmp_synch_response(ss, pdu, &response);

    int rc = 1;
    /* SNMPv3 reports a missing object through the variable's type while errstat stays noError, so
       the type is checked as well. */
    if (status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR &&
        response->variables && response->variables->type == ASN_OCTET_STR) {
        const netsnmp_variable_list *v = response->variables;
        /* The value is counted, not null-terminated, so its length bounds the print. */
        printf("%s: %.*s\n", user, (int)v->val_len, (const char *)v->val.string);
        /* Lengths are compared first, so memcmp stays inside both buffers: expected "abc" against
           a five-byte value gives 1 without it. */
        rc = expected && (strlen(expected) != v->val_len ||
                          memcmp(expected, v->val.string, v->val_len) != 0) ? 1 : 0;
    } else if (status == STAT_SUCCESS && response) {
        fprintf(stderr, "%s: error %s\n", user, snmp_errstring(response->errstat));
    } else {
        snmp_sess_perror(user, ss);
    }
    if (response)
        snmp_free_pdu(response);
    /* Teardown runs in reverse order of setup, since the session's socket needs Winsock until it
       is closed. */
    snmp_close(ss);
    snmp_shutdown("v3smoke");
    WSACleanup();
    return rc;
}
