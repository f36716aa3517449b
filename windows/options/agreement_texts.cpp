/*
 * Holds the wording of the two agreements as page lists, one string per page. The page breaks are
 * set by hand: nothing here measures or wraps the text, so an edit must keep each page within the
 * box its dialog gives it. Each getter builds its list on the first call and from then on returns
 * a reference to that same list. The dialog constructors copy the list into their layout, where
 * the position of a string is its page number.
 */
#include "windows/options/agreement_texts.h"

namespace voltrane {

// The number and order of the elements are tied to DialogLicense, which passes 3 as the first page
// that leaves room for the choice: with four elements that is just the last one, index 3. Adding
// or removing a page means changing that 3 as well; with a fifth page and the 3 kept, pages 3 and
// 4 would both be short.
const std::vector<wxString>& LicensePageTexts() {
  // A function-local static is initialised once, on the first call, even when several threads
  // arrive together, so callers need no lock to get the list. The commas between the wxS groups
  // separate the pages: the compiler joins adjacent literals, so a lost comma would still compile
  // and merge two pages into one. Blanks at the ends of the pieces belong to the text, since
  // nothing is inserted where two pieces meet.
  static const std::vector<wxString> pages{
      wxS("END-USER LICENSE AGREEMENT\n\n"
          "This agreement is made between VANT, the maker and licensor of the program Voltrane (\"the "
          "program\"), and you, the user and licensee of the program. Read it carefully: by using the "
          "program you accept its terms.\n\n"
          "1. The program, its pictures, texts and documentation are the property of VANT and are protected "
          "by copyright law and international treaties. This agreement gives you a licence to use the "
          "program; it does not sell the program or any right in it to you.\n\n"
          "2. VANT grants you a lasting, free right to install and use the program on all of your own "
          "computers, for any legal purpose.\n\n"
          "3. You may not distribute the program together with another product, or as a part of one, "
          "without the written permission of VANT."),
      wxS("4. You may not make or distribute software that includes the program, in whole or in part, "
          "without the written permission of VANT.\n\n"
          "5. If you breach any term of this agreement, your right to use the program ends at once, and you "
          "must stop using it and delete every copy of it.\n\n"
          "6. The program may be used only for the diagnosis and configuration of the devices made by VANT "
          "and for the software updates of these devices.\n\n"
          "7. You may use the program only after you have accepted this agreement. Until you accept it, the "
          "program reminds you of the agreement each time it starts.\n\n"
          "8. The program uses these files on your computer: its own program files, its settings file "
          "config.ini, the files it downloads for updates, and a queue of unsent statistics. When you ask "
          "for it, the program saves a report file that holds the data you entered in the report form "
          "together with the data of your device."),
      wxS("9. When the program connects to a server of VANT, it sends the version of the program, the "
          "versions and serial numbers of the connected devices, and the statistics described in the "
          "VANT Privacy Policy.\n\n"
          "10. Every file that the program downloads from the servers of VANT has been scanned for viruses "
          "before it was published.\n\n"
          "11. A diagnostic report reaches VANT only when you send one yourself from the report form.\n\n"
          "12. No other data of your computer are passed on to VANT or to anyone else.\n\n"
          "13. The program is provided \"as is\", without warranty of any kind. VANT is not liable for any "
          "damage or loss that results from the use of the program or from the impossibility of using it, "
          "as far as the law allows.\n\n"
          "14. The use of the program brings you no costs: the licence, the updates and the services of "
          "the program are free of charge."),
      wxS("15. You may use the program only in the ways this agreement allows.\n\n"
          "16. You may not modify, decompile or disassemble the program. Any misuse of the program cancels "
          "this agreement.\n\n"
          "17. Some components of the program are distributed under the GNU General Public License; their "
          "licences go with them.\n\n"
          "18. This agreement is governed by the law of the country of VANT, and its courts settle any "
          "dispute about it.\n\n"
          "19. If you do not agree to the terms of this agreement, stop using the program and delete it "
          "from your computer."),
  };
  // The reference stays valid until static objects are destroyed at program exit, so a caller may
  // keep it.
  return pages;
}

// The 3 that DialogPrivacy passes covers two pages here: indexes 3 and 4, the consents, are short,
// while 0 to 2 get the full box. A new section put before the consents would move them to 4 and 5,
// and the 3 would have to become 4, or the new section's page would be short too.
const std::vector<wxString>& PrivacyPageTexts() {
  // Section 3 refers by number to the statistics listed in section 1, so reordering the sections
  // means correcting that reference. A single line feed separates the items of the dash list; a
  // double one leaves a blank line between paragraphs.
  static const std::vector<wxString> pages{
      wxS("The VANT Privacy Policy\n\n"
          "VANT collects and processes data in order to provide you with its products and services. This "
          "policy tells which data these are, what they are used for and what your rights are.\n\n"
          "1. What kind of data we collect each time?\n\n"
          "Each time the program connects to a device, starts for the first time or sends a report, it "
          "sends these statistics to VANT:\n"
          "- the configuration of the device,\n"
          "- the statistics of the device,\n"
          "- the serial number of the device,\n"
          "- the version of the operating system,\n"
          "- the resolution of the screen,\n"
          "- the hardware address of the network adapter,\n"
          "- the country you chose in the account window.\n\n"
          "We use these data only to improve our products."),
      wxS("2. Data collected and published for the VANT world rankings\n\n"
          "When you take part in the VANT world rankings, we collect your nickname, the statistics of your "
          "device, the serial number of your device (you may hide it in the account window) and your "
          "country.\n\n"
          "These data are published on the rankings page of the VANT web site, and only when you have "
          "given your consent to it in the account window.\n\n"
          "You may withdraw the consent at any time in the account window. When you withdraw it, your data "
          "are deleted from the rankings."),
      wxS("3. Data processed for technical support\n\n"
          "When you send a diagnostic report from the report form, we process your name and surname, your "
          "nickname, your e-mail address, your country and the statistics described in section 1.\n\n"
          "We use these data to analyse your device, to find the cause of a malfunction and to contact you "
          "about repairs.\n\n"
          "The data are kept only for as long as the support case needs them."),
      wxS("CONSENT FOR PROCESSING PERSONAL DATA IN ORDER TO PARTICIPATE IN THE VANT WORLD RANKINGS\n\n"
          "I agree that VANT processes my nickname, the statistics and, unless I hide it, the serial number "
          "of my device and my country, on the basis of my consent, in order to publish the results of "
          "the VANT world rankings on the rankings page of the VANT web site.\n\n"
          "I have the right to access my data and to have them corrected. Giving this consent is "
          "voluntary, and I may withdraw it at any time in the account window."),
      wxS("CONSENT FOR PROCESSING PERSONAL DATA FOR THE TECHNICAL SUPPORT PURPOSES\n\n"
          "I agree that VANT processes my name and surname, nickname, e-mail address, country and the "
          "statistics of my device, on the basis of my consent, for remote technical support and for "
          "warranty repairs of my device.\n\n"
          "I have the right to access my data and to have them corrected. Giving this consent is "
          "voluntary, and I may withdraw it at any time."),
  };
  // This list is a separate static from the licence's, so asking for one does not build the other.
  return pages;
}

}  // namespace voltrane
