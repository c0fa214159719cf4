// Becoming another user, as the tests that run something as another user do:
// the child keeps nothing of this process's identity, its extra groups
// included (a group kept would let it reach files meant for root's groups).
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "support/OtherUser.h"

// A child given extra groups first has, after BecomeUser(nobody, nogroup),
// nobody's user and group ids, real and effective, and no extra group at all.
TEST(OtherUser, BecomingAUserDropsEveryExtraGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root becomes another user";
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const gid_t extra[] = {4, 24, 27, 100};
        if (::setgroups(4, extra) != 0 || ::getgroups(0, nullptr) != 4) ::_exit(3);
        if (!BecomeUser(kNobody, kNoGroup)) ::_exit(4);
        // Real and effective user and group, then the extra groups.
        std::vector<unsigned> ids{::getuid(), ::geteuid(), ::getgid(), ::getegid()};
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        for (int i = 0; i < count; ++i) ids.push_back(groups[i]);
        const auto bytes = static_cast<ssize_t>(ids.size() * sizeof(unsigned));
        ::_exit(count >= 0 && ::write(report[1], ids.data(), static_cast<std::size_t>(bytes)) == bytes ? 0 : 5);
    }
    ASSERT_GT(child, 0);
    ::close(report[1]);
    std::vector<unsigned> ids;
    unsigned id = 0;
    while (::read(report[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id)) ids.push_back(id);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not report: " << status;
    EXPECT_EQ(ids, (std::vector<unsigned>{65534, 65534, 65534, 65534})) << "user, effective user, group, "
                                                                            "effective group, then extra groups";
}
