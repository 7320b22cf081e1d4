#include <memory>
#include <string>
#include <utility>

#include <libsecret/secret.h>

#include "framework/plugins/store/secret_keyring.hpp"
#include "handles/glib_handles.hpp"
#include "handles/unique_handle.hpp"

namespace till::framework::plugins::store {
namespace {

constexpr const char* application_attribute = "application";
// A key is bytes, not text; the content type tells other keyring tools so.
constexpr const char* key_content_type = "application/octet-stream";

using ValuePtr = handles::UniqueHandle<SecretValue*, &secret_value_unref>;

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
        handles::GlibError error;
        const ValuePtr value(secret_password_lookup_binary_sync(
            &schema_, nullptr, error.out(), application_attribute, application_id_.c_str(), nullptr));
        if (error || !value) {
            return std::nullopt;
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        // An item of another size is not a key the store made: it counts as none, and
        // the next key kept replaces it.
        return SecretKey::from_bytes({reinterpret_cast<const unsigned char*>(bytes), length});
    }

    bool keep_key(const SecretKey& key) override
    {
        const auto bytes = key.bytes();
        const ValuePtr value(secret_value_new(
            reinterpret_cast<const gchar*>(bytes.data()), static_cast<gssize>(bytes.size()), key_content_type));
        handles::GlibError error;
        const gboolean kept = secret_password_store_binary_sync(&schema_, SECRET_COLLECTION_DEFAULT, label_.c_str(),
            value.get(), nullptr, error.out(), application_attribute, application_id_.c_str(), nullptr);
        return kept != FALSE && !error;
    }

private:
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
