/*
 * Supplies a fixed set of multilingual mails as test data, each stored next to a one-line summary
 * of what it should be read as. A row holds just the parts that vary: sender name, sender address,
 * subject, body and summary. message() turns a row into a full MailMessage by adding an envelope
 * that is the same for each row apart from the sender's domain, and sample_mails() hands out the
 * table itself. Both sides share one fixed moment, 10 March 2026 at 12:00 UTC: message() stamps it
 * as the arrival time, and the summaries count their dates from it, so moving one means reworking
 * the other.
 */
#include "sample_mails.hpp"

#include <fmt/format.h>

#include "support/builders.hpp"

namespace keldora::test {
namespace {

// Rows are filled by position, so the strings must stay in the order name, address, subject, body,
// summary. Dates without a calendar day in the text count from arrival on 10 March: "ends in 3
// days" gives 2026-03-13, and a 30-day offer gives 2026-04-09. A stated offer end wins over the
// length, so 30 days with an end of 31 March gives 2026-03-31. Prices are the full current amount:
// €20.00 plus €4.60 VAT is €24.60. Hint rows have no "from", as no trial has begun. Line breaks
// and indentation inside R"( )" are part of the body, and the first )" ends it.
constexpr SampleMail samples[] = {
    {"Figma", "no-reply@email.figma.com", "Your Professional trial has started", R"(Hi Alex,

Welcome to Figma Professional! Your 30-day free trial has started, and your team
now has unlimited files, shared libraries and version history.

Your trial ends on April 9, 2026. After that you will be charged $15.00 per month
on the Visa ending in 4242, unless you cancel before then.

Three things to try this week: invite a teammate, publish a library, run a design review.

Figma, Inc. 760 Market St, San Francisco, CA 94102
© 2026 Figma. Privacy · Help Center)",
     "certain trial Figma, from 2026-03-10, until 2026-04-09, $15 monthly"},

    {"Equipa Leitura Viva", "ola@leituraviva.pt", "O teu teste gratuito começou", R"(Olá Joana,

Bem-vinda à Leitura Viva! O teu teste gratuito de 14 dias começou hoje e já podes ouvir
mais de 200 mil audiolivros, em qualquer dispositivo.

O teste termina a 24 de março de 2026. Depois serão cobrados 8,99 € por mês.
Podes cancelar a qualquer momento nas definições da conta.

Boas leituras!
Leitura Viva, Lda. · Rua Augusta 24, 1100-053 Lisboa · Capital social 50.000 €)",
     "certain trial Equipa Leitura Viva, from 2026-03-10, until 2026-03-24, €8.99 monthly"},

    {"Cinemundo", "hola@cinemundo.com.mx", "Tu prueba gratuita ha comenzado", R"(¡Hola, Diego!

Gracias por suscribirte. Tu prueba gratuita de 7 días ha comenzado y ya puedes ver todo
el catálogo en hasta 4 pantallas.

Tu prueba termina el 17 de marzo de 2026. Después se cobrará $149.00 al mes a tu tarjeta.
Puedes cancelar cuando quieras desde Mi cuenta.

Cinemundo S.A. de C.V., Av. Reforma 222, Ciudad de México)",
     "certain trial Cinemundo, from 2026-03-10, until 2026-03-17, MXN 149 monthly"},

    {"Deezer", "no-reply@deezer.com", "Votre essai gratuit a commencé", R"(Bonjour Camille,

Bienvenue ! Votre essai gratuit de 30 jours a commencé : musique sans publicité, écoute
hors connexion et son haute fidélité.

Votre essai se termine le 9 avril 2026. Ensuite, 11,99 € par mois seront prélevés,
sauf résiliation de votre part avant cette date.

Deezer SA, 24 rue de Calais, 75009 Paris)",
     "certain trial Deezer, from 2026-03-10, until 2026-04-09, €11.99 monthly"},

    {"Kochwerk Kundenservice", "service@kochwerk.de", "Ihre Testphase hat begonnen", R"(Guten Tag Frau Weber,

vielen Dank für Ihre Anmeldung. Ihre kostenlose Testphase ist jetzt aktiv: Sie können
alle 12.000 Rezepte und den Wochenplaner nutzen.

Die Testphase endet am 07.04.2026. Danach kostet das Abo 9,99 Euro pro Monat, sofern Sie
nicht vorher kündigen.

Kochwerk GmbH · Hafenstraße 12 · 20359 Hamburg · HRB 123456)",
     "certain trial Kochwerk, until 2026-04-07, €9.99 monthly"},

    {"Kahani Plus", "support@kahaniplus.in", "आपका फ़्री ट्रायल शुरू हो गया है", R"(नमस्ते प्रिया,

कहानी प्लस में आपका स्वागत है। आपका १४ दिन का फ़्री ट्रायल शुरू हो गया है और अब आप हज़ारों कहानियाँ सुन सकती हैं।

आपका ट्रायल २४ मार्च २०२६ को समाप्त होगा। इसके बाद ₹१९९ प्रति माह चार्ज किया जाएगा। आप कभी भी रद्द कर सकते हैं।

कहानी प्लस, बेंगलुरु ५६०००१)",
     "certain trial Kahani Plus, from 2026-03-10, until 2026-03-24, ₹199 monthly"},

    {"Maktaba", "hello@maktaba.sa", "بدأت فترتك التجريبية المجانية", R"(مرحباً بك يا سارة،

تم تفعيل فترتك التجريبية المجانية لمدة ١٤ يوماً، ويمكنك الآن قراءة آلاف الكتب.

تنتهي فترتك التجريبية في ٢٤ مارس ٢٠٢٦. بعد ذلك سيتم خصم ٢٩ ريال شهرياً. يمكنك الإلغاء في أي وقت.

فريق مكتبة، الرياض)",
     "certain trial Maktaba, from 2026-03-10, until 2026-03-24, SAR 29 monthly"},

    {"Audible", "donotreply@audible.co.uk", "Your free trial ends in 3 days", R"(Hello Sam,

Just a reminder: your free trial ends in 3 days. You still have 2 audiobooks to choose.
Your membership then continues at £7.99 a month.

© 2026 Audible Ltd, 1 Principal Place, London)",
     "certain trial Audible, until 2026-03-13, £7.99 monthly"},

    {"Stripe", "invoice+statements@stripe.com", "Your receipt from Plotline Labs, Inc. #2291-0847",
     R"(Receipt from Plotline Labs, Inc.

Paid on March 10, 2026

Mar 10, 2026 - Apr 10, 2026

Studio plan, Qty 1

Subtotal €20.00

VAT (23%) €4.60

Total €24.60

Your subscription renews automatically. Questions? Visit our support site.)",
     "certain subscription Plotline Labs, from 2026-03-10, until 2026-04-10, €24.60 monthly"},

    {"Apple", "no_reply@email.apple.com", "Your receipt from Apple.", R"(Receipt

App
Example Notes - Pro Yearly
Yearly subscription
Renews on 10 March 2027

Total €29,99

Get help with subscriptions and purchases.)",
     "certain subscription Example Notes, from 2026-03-10, until 2027-03-10, €29.99 yearly"},

    {"Apple", "no_reply@email.apple.com", "Deine Rechnung von Apple", R"(Rechnung

Apple Account: alex@example.org
Datum: 10.03.2026

Bear Markdown Notes
29,99 €
Bear Pro (Jährlich)
Verlängerung am 10. März 2027

Gesamt 29,99 €)",
     "certain subscription Bear Markdown Notes, from 2026-03-10, until 2027-03-10, €29.99 yearly"},

    {"PayPal", "service@paypal.com", "Receipt for your payment to Spotify AB", R"(Hello Alex,

You sent a payment of €11.99 EUR to Spotify AB. It may take a few moments to appear in your account.)",
     "probable subscription Spotify, from 2026-03-10, until 2026-04-10, €11.99 monthly"},

    {"Headspace", "help@mail.headspace.com", "Your subscription has been cancelled", R"(Hi Alex,

We're sorry to see you go. You won't be charged again, and you can keep meditating until 2 April 2026.)",
     "cancelled subscription Headspace"},

    {"StreamBox", "newsletter@streambox.example", "Start your free trial today",
     R"(New this spring: 40 films and the final season of Harbour Lights.

Start your 30-day free trial now. New members only. Offer ends 31 March 2026. Then $9.99/month.

You receive this because you signed up for our news. Unsubscribe · View in browser)",
     "hint trial StreamBox, until 2026-03-31, $9.99 monthly"},

    {"City Hospital Research", "research@cityhospital.example", "Your clinical trial starts soon", R"(Dear participant,

Your trial begins on 2 April 2026 and ends on 30 June 2026. Parking is free, and there is no charge for visits.
Please tell your doctor before you change any medication.)",
     "nothing"},

    {"Jo", "jo@example.net", "Re: Your trial ends on 20 March", "Did you cancel it? It's $12 a month after that.",
     "nothing"},

    {"Market Brief", "editor@marketbrief.example", "Markets wobble as the season has begun", R"(Good morning,

The earnings season has begun, and chip makers lead the fall. On March 16 the committee meets again.

Market Brief Pro: read it FREE for 30 days. If your four-week free trial is coming to an end, stay on
for $50.00 a year.

To be removed from this list, reply with REMOVE in the subject.)",
     "hint trial Market Brief, until 2026-04-09, $50 yearly"},

    {"Lumen Notes", "hello@lumennotes.example", "Welcome to Lumen Notes", R"(Hi Alex,

Your 14-day free trial has started. It ends on March 24, 2026; after that you will be charged
$8.00 per month unless you cancel before then.

Unsubscribe from these emails.)",
     "certain trial Lumen Notes, from 2026-03-10, until 2026-03-24, $8 monthly"},

    {"Lectura", "bonjour@lectura.fr", "Bienvenue ! Votre essai gratuit de 30 jours a commencé", R"(Bonjour Camille,

Merci pour votre inscription. Votre essai gratuit de 30 jours est actif dès aujourd'hui : tous les livres audio, sans publicité, sur tous vos appareils.

Votre essai se termine le jeu. 9 avr. 2026. Sans résiliation de votre part avant cette date, votre abonnement Premium sera reconduit à 9,99 € par mois, prélevés à partir du 9 avr.

Vous pouvez annuler à tout moment depuis Mon compte.

Lectura SAS, 12 rue des Écoles, 75005 Paris)",
     "certain trial Lectura, from 2026-03-10, until 2026-04-09, €9.99 monthly"},

    {"Lectura", "facturation@lectura.fr", "Votre abonnement Lectura a été renouvelé", R"(Bonjour Camille,

Votre abonnement mensuel Premium a été renouvelé le 10 mars 2026.

Montant prélevé : 9,99 € TTC (auparavant 7,99 €)
Moyen de paiement : Visa se terminant par 4242
Prochain prélèvement : ven. 10 avr. 2026

Votre facture est disponible dans votre espace client. Vous pouvez résilier à tout moment.

Lectura SAS, 12 rue des Écoles, 75005 Paris)",
     "certain subscription Lectura, from 2026-03-10, until 2026-04-10, €9.99 monthly"},

    {"Lectura", "news@lectura.fr", "Profitez de 30 jours offerts sur Lectura Premium", R"(Bonjour,

Des milliers de livres audio vous attendent. Essayez Lectura Premium gratuitement pendant 30 jours, sans engagement.

Offre valable jusqu'au 31 mars, réservée aux nouveaux abonnés. Ensuite 9,99 €/mois, résiliable à tout moment.

Je commence mon essai

Vous recevez cet e-mail car vous êtes inscrit à notre lettre d'information. Se désabonner)",
     "hint trial Lectura, until 2026-03-31, €9.99 monthly"},

    {"سماع", "ahlan@samaa.example", "أهلاً بك في سماع بلس", R"(مرحباً ليلى،

شكراً لانضمامك إلينا! بدأت تجربتك المجانية لمدة ٣٠ يوماً، ويمكنك الآن الاستماع إلى آلاف الكتب الصوتية دون إعلانات.

تنتهي تجربتك المجانية يوم الخميس ٩ نيسان ٢٠٢٦، وبعدها يتجدد الاشتراك تلقائياً بسعر ٩٫٩٩ دولار شهرياً ما لم تقم بالإلغاء قبل ذلك التاريخ.

يمكنك إلغاء الاشتراك في أي وقت من صفحة الحساب.

فريق سماع، عمّان)",
     "certain trial سماع, from 2026-03-10, until 2026-04-09, $9.99 monthly"},

    {"سماع", "billing@samaa.example", "تم تجديد اشتراكك في سماع بلس", R"(مرحباً ليلى،

شكراً لاستمرارك معنا. تم تجديد اشتراكك الشهري بنجاح.

المبلغ المدفوع: ٣٩ ريال
تاريخ الدفع: ١٠ مارس ٢٠٢٦
طريقة الدفع: بطاقة فيزا تنتهي بـ ٤٢٤٢
موعد التجديد القادم: ١٠ أبريل ٢٠٢٦

يمكنك الاطلاع على فاتورتك أو إدارة اشتراكك من صفحة الحساب.

فريق سماع)",
     "certain subscription سماع, from 2026-03-10, until 2026-04-10, SAR 39 monthly"},

    {"سينمانا", "promo@cinemana.example", "ابدأ تجربتك المجانية اليوم", R"(مرحباً،

تجربتك المجانية لمدة ٧ أيام بانتظارك! شاهد أحدث المسلسلات والأفلام بدون إعلانات.

بعد انتهاء الفترة التجريبية يتجدد الاشتراك بسعر ٢٩ ريال شهرياً، ويمكنك الإلغاء في أي وقت.

ابدأ الآن)",
     "hint trial سينمانا, until 2026-03-17, SAR 29 monthly"},

    {"सुनो ऐप", "namaste@suno.example", "सुनो प्रीमियम में आपका स्वागत है", R"(नमस्ते अमित,

आपका 30 दिन का फ्री ट्रायल आज से शुरू हो गया है। अब आप बिना विज्ञापन के हज़ारों ऑडियोबुक सुन सकते हैं।

आपका ट्रायल गुरुवार, 9 अप्रैल 2026 को खत्म होगा। उसके बाद हर महीने ₹149 चार्ज किए जाएंगे, जब तक आप उससे पहले रद्द न करें।

सुनो मीडिया प्रा. लि., पुणे)",
     "certain trial सुनो ऐप, from 2026-03-10, until 2026-04-09, ₹149 monthly"},

    {"सुनो ऐप", "billing@suno.example", "आपकी सदस्यता रिन्यू हो गई है", R"(नमस्ते अमित,

आपकी सुनो प्रीमियम वार्षिक सदस्यता 10 मार्च 2026 को रिन्यू हो गई है।

भुगतान की गई राशि: ₹1,499
भुगतान का तरीका: UPI
अगली बिलिंग तारीख: 10 मार्च 2027

आप अपनी सदस्यता कभी भी अकाउंट सेटिंग में जाकर रद्द कर सकते हैं।

सुनो मीडिया प्रा. लि., पुणे)",
     "certain subscription सुनो ऐप, from 2026-03-10, until 2027-03-10, ₹1499 yearly"},

    {"सुनो ऐप", "offers@suno.example", "सिर्फ़ आपके लिए: 30 दिन का फ्री ट्रायल", R"(नमस्ते,

हज़ारों ऑडियोबुक आपका इंतज़ार कर रही हैं। आज ही अपना 30 दिन का फ्री ट्रायल शुरू करें, 31 मार्च तक।

ट्रायल के बाद सिर्फ़ ₹149 प्रति माह। कभी भी रद्द करें।

अभी शुरू करें)",
     "hint trial सुनो ऐप, until 2026-03-31, ₹149 monthly"},

    {"Ironworks Gym", "hello@ironworksgym.example", "Your free trial class at Ironworks", R"(Hi Alex,

Thanks for your interest in Ironworks! Come and try a free trial class with one of our coaches: spin, boxing or HIIT, whichever you like.

Book your free trial class for any day before 31 March. After your class, memberships start at £29 a month, with no joining fee this spring.

See you on the gym floor!
Ironworks Gym, 4 Canal Street, Manchester)",
     "nothing"},

    {"FitWerk Studio", "info@fitwerk.example", "Dein kostenloses Probetraining", R"(Hallo Jana,

schön, dass du dich für FitWerk interessierst! Vereinbare jetzt dein kostenloses Probetraining oder komm zu einer Schnupperstunde Yoga – gratis und unverbindlich.

Termine gibt es bis zum 31. März. Danach kostet die Mitgliedschaft 29,90 € im Monat.

Sportliche Grüße
Dein FitWerk-Team)",
     "nothing"},
};

} // namespace

MailMessage SampleMail::message() const
{
    // Signed by its sender's domain and read in a Gmail inbox, as nearly all of a service's mail is.
    const auto domain = from_address.substr(from_address.rfind('@') + 1);
    // Designated initializers must follow the order in which MailMessage declares its members, so
    // a new field has to go in at its declared place. The std::string{...} copies give the message
    // its own text, independent of the row. {0} puts the same domain into the DKIM, SPF and From
    // parts, which keeps them in agreement with the dmarc=pass verdict; a separate value for one
    // of them would describe a different case. The adjacent literals join into one header, so the
    // space at the end of each piece is what separates its fields. The id is the same for each
    // row, so it cannot tell two samples apart.
    return {.id = "sample@example.org",
            .from_name = std::string{from_name},
            .from_address = std::string{from_address},
            .subject = std::string{subject},
            .text = std::string{body},
            .to = "alex@example.org",
            .received = utc("2026-03-10 12:00"),
            .authentication = {fmt::format("mx.google.com; dkim=pass header.i=@{0} header.s=s1; spf=pass "
                                           "smtp.mailfrom={0}; dmarc=pass (p=REJECT sp=REJECT dis=NONE) "
                                           "header.from={0}",
                                           domain)},
            .plain_sender = true,
            .recipients = {"alex@example.org"},
            .reached = "alex@example.org",
            .to_identity = true,
            .to_owner = true};
}

// Gives callers a read-only view of the table, in the order the rows are written, without copying
// it. The array is hidden in the unnamed namespace, which makes this function the way in from
// other source files. A caller walks the span, calls message() on a row for the input and reads
// the summary from that same row, so input and answer cannot drift apart by index. A row added to
// the table reaches each caller that walks the span with no change here.
std::span<const SampleMail> sample_mails()
{
    // The array converts to a span that takes its length from the array type, so there is no count
    // to keep in step with the rows. Returning a view is sound because the array has static
    // storage and lives until the program ends; a local array here would leave the span dangling.
    // As the table is constexpr, it is set up at compile time and can be read even while other
    // static objects are still being initialized.
    return samples;
}

} // namespace keldora::test
