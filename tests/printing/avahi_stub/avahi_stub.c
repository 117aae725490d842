/* Preloaded into the IPP printer that the CUPS tests start: it stands in for the DNS-SD client
 * library, whose real one refuses to start without a system daemon. The printer then runs on its
 * own and is reached by its address; nothing is announced on the network. */
#include <stddef.h>

typedef struct AvahiClient AvahiClient;
typedef struct AvahiEntryGroup AvahiEntryGroup;

static char client, group;

AvahiClient *avahi_client_new(const void *poll, int flags, void *callback, void *data, int *error) {
  if (error) *error = 0;
  return (AvahiClient *)&client;
}
void avahi_client_free(AvahiClient *c) {}
int avahi_client_errno(AvahiClient *c) { return 0; }
const char *avahi_client_get_host_name_fqdn(AvahiClient *c) { return "localhost"; }

AvahiEntryGroup *avahi_entry_group_new(AvahiClient *c, void *callback, void *data) {
  return (AvahiEntryGroup *)&group;
}
int avahi_entry_group_free(AvahiEntryGroup *g) { return 0; }
int avahi_entry_group_reset(AvahiEntryGroup *g) { return 0; }
int avahi_entry_group_commit(AvahiEntryGroup *g) { return 0; }
int avahi_entry_group_add_service_strlst(AvahiEntryGroup *g, int interface, int protocol, int flags,
                                         const char *name, const char *type, const char *domain,
                                         const char *host, unsigned short port, void *txt) {
  return 0;
}
int avahi_entry_group_add_service_subtype(AvahiEntryGroup *g, int interface, int protocol, int flags,
                                          const char *name, const char *type, const char *domain,
                                          const char *subtype) {
  return 0;
}
