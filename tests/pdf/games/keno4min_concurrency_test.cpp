/*
 * Builds two keno tickets on two threads that a latch releases together, then checks that both saw
 * the same decoded logo object and that each PDF is whole. Each thread gives its ticket a distinct
 * id suffix so the QR check can tell the two documents apart.
 */
#include <latch>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/pdf/generate_keno4min_pdf.hpp"
#include "config/deployment.hpp"
#include "pdf/games/logo_image.hpp"
#include "pdf_reader.hpp"
#include "ticket_fixture.hpp"

namespace till::pdf::testing {
namespace {

// This executable holds only this test, so the logo is still undecoded when the two
// tickets are started together.
TEST(Keno4MinTicket, TwoTicketsAtOnceShareOneDecodedLogo)
{
    struct Result {
        std::vector<std::uint8_t> pdf;
        const EncodedImage* logo = nullptr;
    };
    std::vector<Result> results(2);
    std::latch start(2);
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // i is captured by value so each thread keeps its own index; everything else is shared by
        // reference.
        threads.emplace_back([&, i] {
            auto ticket = ticket_with({bet_of(i + 1, 1000)});
            ticket.id += std::to_string(i);
            // Both threads block here until both have arrived, so the two builds race for the
            // first decoding of the logo.
            start.arrive_and_wait();
            results[i].pdf = commands::pdf::generate_keno4min_pdf(ticket, settings_of({80, false, false, false, ""}));
            results[i].logo = games::LOGO_IMAGE.get().get();
        });
    }
    // Destroying the jthreads joins them, so results is complete before it is read.
    threads.clear();

    ASSERT_NE(results[0].logo, nullptr);
    // Equal non-null pointers show the two builds shared one decoded logo rather than each
    // decoding its own.
    EXPECT_EQ(results[0].logo, results[1].logo);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const PdfOnDisk pdf(results[i].pdf);
        EXPECT_THAT(pdf.images(), ::testing::ContainsRegex("image +1444 +323 +rgb +3 +8 "));
        EXPECT_THAT(pdf.text(), ::testing::HasSubstr("Apuestas (1)"));
        EXPECT_THAT(pdf.qr_codes(300),
            ::testing::ElementsAre(std::string(deployment::verification_site) + "/verify_ticket/" + ticket_with({}).id
                + std::to_string(i)));
    }
}

} // namespace
} // namespace till::pdf::testing
