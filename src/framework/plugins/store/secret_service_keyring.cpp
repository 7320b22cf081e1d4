#include <memory>
#include <string>
#include <utility>

#include <libsecret/secret.h>

#include "framework/plugins/store/secret_keyring.hpp"
#include "handles/g_object_ptr.hpp"
#include "handles/glib_handles.hpp"
#include "handles/unique_handle.hpp"

namespace till::framework::plugins::store {
namespace {

constexpr const char* application_attribute = "application";
// A key is bytes, not text; the content type tells other keyring tools so.
constexpr const char* key_content_type = "application/octet-stream";

using ValuePtr = handles::UniqueHandle<SecretValue*, &secret_value_unref>;
using AttributesPtr = handles::UniqueHandle<GHashTable*, &g_hash_table_unref>;

void free_items(GList* items) { g_list_free_full(items, g_object_unref); }
using ItemList = handles::UniqueHandle<GList*, &free_items>;

// Every call here leaves locked items and collections locked: unlocking one would
// open the desktop's password prompt over the till and hold the store until someone
// answers it. A locked keyring is one the store does without, as a missing one.
class SecretServiceKeyring final : public SecretKeyring {
public:
    explicit SecretServiceKeyring(std::string application_id)
        : application_id_(std::move(application_id)),
          schema_name_(application_id_ + ".StoreKey"),
          label_("Store key of " + application_id_)
    {
        schema_.name = schema_name_.c_str();
        schema_.flags = SECRET_SCHEMA_NONE;
        schema_.attributes[0] = {application_attribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    }

    std::optional<SecretKey> find_key() override
    {
        const auto service = connect();
        if (!service) {
            return std::nullopt;
        }
        handles::GlibError error;
        // Without SECRET_SEARCH_UNLOCK a locked item comes back without its secret.
        const ItemList items(secret_service_search_sync(service.get(), &schema_, attributes().get(),
            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, error.out()));
        if (error) {
            return std::nullopt;
        }
        for (GList* item = items.get(); item != nullptr; item = item->next) {
            const ValuePtr value(secret_item_get_secret(static_cast<SecretItem*>(item->data)));
            if (!value) {
                continue;
            }
            gsize length = 0;
            const gchar* bytes = secret_value_get(value.get(), &length);
            // An item of another size is not a key the store made: it counts as none, and
            // the next key kept replaces it.
            if (auto key = SecretKey::from_bytes({reinterpret_cast<const unsigned char*>(bytes), length})) {
                return key;
            }
        }
        return std::nullopt;
    }

    bool keep_key(const SecretKey& key) override
    {
        const auto service = connect();
        if (!service) {
            return false;
        }
        handles::GlibError error;
        // Only a default collection that is there and open takes the key: making one, or
        // opening a locked one, asks the user through a prompt.
        const auto collection = handles::GObjectPtr<SecretCollection>::adopt(secret_collection_for_alias_sync(
            service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
        if (error || !collection || secret_collection_get_locked(collection.get())) {
            return false;
        }
        const auto bytes = key.bytes();
        const ValuePtr value(secret_value_new(
            reinterpret_cast<const gchar*>(bytes.data()), static_cast<gssize>(bytes.size()), key_content_type));
        const auto item = handles::GObjectPtr<SecretItem>::adopt(secret_item_create_sync(collection.get(), &schema_,
            attributes().get(), label_.c_str(), value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
        return item && !error;
    }

private:
    // The session bus's Secret Service; nothing when none answers.
    static handles::GObjectPtr<SecretService> connect()
    {
        handles::GlibError error;
        auto service = handles::GObjectPtr<SecretService>::adopt(
            secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
        if (error) {
            return {};
        }
        return service;
    }

    AttributesPtr attributes() const
    {
        return AttributesPtr(
            secret_attributes_build(&schema_, application_attribute, application_id_.c_str(), nullptr));
    }

    const std::string application_id_;
    const std::string schema_name_;
    const std::string label_;
    SecretSchema schema_{};
};

} // namespace

std::unique_ptr<SecretKeyring> make_secret_service_keyring(std::string application_id)
{
    return std::make_unique<SecretServiceKeyring>(std::move(application_id));
}

} // namespace till::framework::plugins::store
