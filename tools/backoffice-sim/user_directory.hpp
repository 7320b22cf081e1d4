#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "club_jackpot.hpp"
#include "records.hpp"

namespace till::backoffice_sim {

struct Club {
    std::string id;
    JackpotRules jackpot;
};

struct Account {
    User user;
    std::string password_hash;
};

// The operators and clubs of the data file. Read once at start and never changed,
// so it is safe to read from any thread.
class UserDirectory {
public:
    // Throws std::runtime_error naming the file and what is wrong with it.
    static UserDirectory load(const std::filesystem::path& file);
    static UserDirectory from_json(const nlohmann::json& data);

    const Account* find_by_username(std::string_view username) const;
    const User* find_by_id(std::string_view user_id) const;
    const std::vector<Club>& clubs() const { return clubs_; }

private:
    std::vector<Club> clubs_;
    std::map<std::string, Account, std::less<>> accounts_by_username_;
    std::map<std::string, std::string, std::less<>> username_by_id_;
};

} // namespace till::backoffice_sim
