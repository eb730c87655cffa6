#include "sample_mails.hpp"

#include "support/builders.hpp"

namespace keldora::test {
namespace {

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
     "nothing"},

    {"Lumen Notes", "hello@lumennotes.example", "Welcome to Lumen Notes", R"(Hi Alex,

Your 14-day free trial has started. It ends on March 24, 2026; after that you will be charged
$8.00 per month unless you cancel before then.

Unsubscribe from these emails.)",
     "probable trial Lumen Notes, from 2026-03-10, until 2026-03-24, $8 monthly"},
};

} // namespace

MailMessage SampleMail::message() const
{
    return {.id = "sample@example.org",
            .from_name = std::string{from_name},
            .from_address = std::string{from_address},
            .subject = std::string{subject},
            .text = std::string{body},
            .to = "alex@example.org",
            .received = utc("2026-03-10 12:00")};
}

std::span<const SampleMail> sample_mails()
{
    return samples;
}

} // namespace keldora::test
