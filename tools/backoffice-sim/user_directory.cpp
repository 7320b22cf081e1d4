/*
 * Builds the read-only directory of clubs and user accounts from a JSON document. Clubs are read
 * first, and the order of each club's jackpot rules is checked, so every user read afterwards can
 * be matched to a known club. Accounts are stored by username, with a second map from user id to
 * username. A missing field, a wrong type or a broken rule ends the whole load with an exception.
 */
#include "user_directory.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace till::backoffice_sim {

namespace {

JackpotRules read_jackpot_rules(const nlohmann::json& json, const std::string& club_id)
{
    JackpotRules rules{
        json.at("seed").get<Pesos>(),
        json.at("min").get<Pesos>(),
        json.at("max").get<Pesos>(),
        json.at("sharePercent").get<int>(),
    };
    // Rejects rule sets out of order: seed 0, min 100, max 50 fails, as does a share of 101
    // percent.
    if (rules.seed < 0 || rules.seed > rules.min || rules.min > rules.max || rules.share_percent < 0
        || rules.share_percent > 100) {
        throw std::runtime_error(
            "club " + club_id + ": the jackpot needs 0 <= seed <= min <= max and sharePercent from 0 to 100");
    }
    return rules;
}

Account read_account(const nlohmann::json& json)
{
    Account account;
    account.user.user_id = json.at("userId").get<std::string>();
    account.user.username = json.at("username").get<std::string>();
    account.user.user_name = json.at("userName").get<std::string>();
    account.user.role = json.at("role").get<std::string>();
    account.user.is_active = json.at("isActive").get<bool>();
    account.user.club_id = json.at("clubId").get<std::string>();
    // Only credit is optional and defaults to 0 pesos; every other field must be present with the
    // right type.
    account.user.credit = json.value("credit", Pesos{0});
    account.password_hash = json.at("passwordHash").get<std::string>();
    return account;
}

} // namespace

UserDirectory UserDirectory::load(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read the user list " + file.string());
    }
    // Parse errors and every rule broken in from_json are thrown again with the file name in
    // front.
    try {
        return from_json(nlohmann::json::parse(in));
    } catch (const std::exception& error) {
        throw std::runtime_error("user list " + file.string() + ": " + error.what());
    }
}

UserDirectory UserDirectory::from_json(const nlohmann::json& data)
{
    UserDirectory directory;
    for (const auto& club_json : data.at("clubs")) {
        const auto id = club_json.at("id").get<std::string>();
        directory.clubs_.push_back({id, read_jackpot_rules(club_json.at("jackpot"), id)});
    }
    for (const auto& user_json : data.at("users")) {
        Account account = read_account(user_json);
        const User& user = account.user;
        const bool known_club
            = std::ranges::any_of(directory.clubs_, [&](const Club& club) { return club.id == user.club_id; });
        if (!known_club) {
            throw std::runtime_error("user " + user.username + " belongs to the unknown club " + user.club_id);
        }
        // A user id or username seen before ends the load, so each lookup below finds at most one
        // account.
        if (directory.username_by_id_.contains(user.user_id)
            || directory.accounts_by_username_.contains(user.username)) {
            throw std::runtime_error("user " + user.username + " is listed twice");
        }
        directory.username_by_id_.emplace(user.user_id, user.username);
        // Copied before the move, since `user` refers into the account being moved.
        const std::string username = user.username;
        directory.accounts_by_username_.emplace(username, std::move(account));
    }
    return directory;
}

const Account* UserDirectory::find_by_username(std::string_view username) const
{
    const auto found = accounts_by_username_.find(username);
    return found == accounts_by_username_.end() ? nullptr : &found->second;
}

const User* UserDirectory::find_by_id(std::string_view user_id) const
{
    const auto found = username_by_id_.find(user_id);
    if (found == username_by_id_.end()) {
        return nullptr;
    }
    // Both maps are filled together in from_json, so the username found here is always a key of
    // accounts_by_username_.
    return &accounts_by_username_.find(found->second)->second.user;
}

} // namespace till::backoffice_sim
