// SPDX-License-Identifier: Apache-2.0
#include "render/url.h"

#include <gtest/gtest.h>

namespace korvane::cli {
namespace {

// The examples of RFC 3986, section 5.4, as browsers resolve them, and the
// cases image sources bring.
TEST(ResolveUrl, ResolvesReferencesAgainstTheBase) {
  const std::string base = "http://a/b/c/d;p?q";
  const std::pair<const char*, const char*> cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g/"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"./../g", "http://a/b/g"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"  /img/a.jpg \r\n", "http://a/img/a.jpg"},
      {"HTTPS://Img.Example/x/../A.PNG", "https://img.example/A.PNG"},
      {"\x01 g\t/\nh\x1F", "http://a/b/c/g/h"},  // as browsers clean URLs
      {"java\tscript:x.jpg", "javascript:x.jpg"},
  };
  for (const auto& [reference, expected] : cases) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(ResolveUrl(base, reference), expected);
  }
}

// Hosts, ports and the characters of paths, queries and fragments as the
// URL Standard reads and writes them.
TEST(ResolveUrl, SerializesAsBrowsersDo) {
  const std::string base = "http://news.example/a/b.html";
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"HTTP://X/E.JPG", "http://x/E.JPG"},
      {"http://EX.Example:80/i.jpg", "http://ex.example/i.jpg"},
      {"https://x.example:443/i.jpg", "https://x.example/i.jpg"},
      {"https://x.example:00080/i.jpg", "https://x.example:80/i.jpg"},
      {"ftp://x.example:21/i.jpg", "ftp://x.example/i.jpg"},
      {"https://例子.中国/图.jpg", "https://xn--fsqu00a.xn--fiqs8s/%E5%9B%BE.jpg"},
      {"http://Bücher.example/", "http://xn--bcher-kva.example/"},
      {"http://faß.example/", "http://xn--fa-hia.example/"},  // nontransitional: ß stays
      {"http://-x-.example/", "http://-x-.example/"},         // hyphens are not checked
      {"http://x%41.example/", "http://xa.example/"},
      {"http://x%41/", "http://xa/"},
      {"http://ex ample/i.jpg", std::nullopt},
      {"http://x<y/i.jpg", std::nullopt},
      {"http://x%00y/i.jpg", std::nullopt},
      {"http://xn--a/i.jpg", std::nullopt},  // bad punycode
      {"http:///i.jpg", "http://i.jpg/"},    // slashes after the scheme are passed over
      {"http://", std::nullopt},             // no host
      {"http://x.example:65535/", "http://x.example:65535/"},
      {"http://x.example:65536/", std::nullopt},
      {"http://x.example:8o/", std::nullopt},
      {"http://0x7F.1/i.jpg", "http://127.0.0.1/i.jpg"},
      {"http://1.2.3.4.5/", std::nullopt},
      {"http://255.255.255.255/", "http://255.255.255.255/"},
      {"http://1.256.3.4/", std::nullopt},
      {"http://[0:0::1]/i.jpg", "http://[::1]/i.jpg"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:3:0:0:4]/", "http://[1::2:3:0:0:4]/"},     // of equal runs, the first
      {"http://[1:0:2:3:4:5:6:7]/", "http://[1:0:2:3:4:5:6:7]/"},  // one zero stays
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://[::ffff:255.255.255.255]/", "http://[::ffff:ffff:ffff]/"},
      {"http://[::ffff:192.168.0.256]/", std::nullopt},
      {"http://[1::2::3]/", std::nullopt},
      {"http://user:pa ss@x.example/", "http://user:pa%20ss@x.example/"},
      {"/a b/\"q\"<>`{}^|.jpg", "http://news.example/a%20b/%22q%22%3C%3E%60%7B%7D^|.jpg"},
      {"/i.jpg?a b&c='d'\"#e f`", "http://news.example/i.jpg?a%20b&c=%27d%27%22#e%20f%60"},
      {"/%zz/%41.jpg", "http://news.example/%zz/%41.jpg"},
      {"\\\\cdn.example\\i.jpg", "http://cdn.example/i.jpg"},
      {"/a/%2e%2E/./%2e/i.jpg", "http://news.example/i.jpg"},
      {"http:i.jpg", "http://news.example/a/i.jpg"},  // the base's scheme: relative
      {"https:i.jpg", "https://i.jpg/"},
      {"?q", "http://news.example/a/b.html?q"},
  };
  for (const auto& [reference, expected] : cases) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(ResolveUrl(base, reference), expected);
  }
}

TEST(ResolveUrl, NeedsAnAbsoluteBaseForRelativeSources) {
  EXPECT_EQ(ResolveUrl("http://news.example", "a.jpg"), "http://news.example/a.jpg");
  EXPECT_EQ(ResolveUrl("", "//cdn.example/a.jpg"), std::nullopt);
  EXPECT_EQ(ResolveUrl("", "a.jpg"), std::nullopt);
  EXPECT_EQ(ResolveUrl("pages/a.html", "a.jpg"), std::nullopt);
  EXPECT_EQ(ResolveUrl("", "http://x.example/a.jpg"), "http://x.example/a.jpg");
}

// Image URLs are for fetching: scripts, inline data and local files are not.
TEST(IsWebUrl, TakesHttpHttpsAndFtpOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"http://x.example/a.jpg", true},    {"HTTPS://x.example/a.jpg", true},
      {"ftp://x.example/a.jpg", true},     {"javascript:alert(1)//.jpg", false},
      {"data:image/png;base64,AA", false}, {"file:///etc/passwd", false},
      {"vbscript:x.jpg", false},           {"//x.example/a.jpg", false},
  };
  for (const auto& [url, web] : cases) EXPECT_EQ(IsWebUrl(url), web) << url;
}

}  // namespace
}  // namespace korvane::cli
