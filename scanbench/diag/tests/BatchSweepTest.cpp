// Every batch of the catalogue run on a fresh, healthy simulated scanner with the sweep's data root and
// operator (who accepts a sub-test waiting for his verdict and stops the endless ones after a few
// passes): each batch finishes, leaves no sub-test without verdict, and ends as its stop mode and its
// sub-tests say. TQ_SWEEP=all runs every batch (make sweep); else a seeded sample.
#include "SweepBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace batch_sweep
{

using namespace sweep;

constexpr std::size_t ECHANTILLON = 4;

// What the batch's verdict must say, from its stop mode and its sub-tests' states: empty when it holds.
std::string VerdictIncoherent(const SweepBench& b, const CDiagnostic& batch)
{
    const CDiagBatch& definition = *batch.Donne_Batch();
    std::vector<const CDiagnostic*> sousTests;
    for (int position = 0; position < definition.Donne_NbSousTests(); ++position)
        sousTests.push_back(b.bench.manager->Donne_Diagnostic(definition.Donne_SousTest(position)));
    std::string sansVerdict;
    for (const CDiagnostic* sousTest : sousTests)
        if (sousTest->IsRunning() || sousTest->IsQualify())
            sansVerdict += " " + std::to_string(sousTest->Donne_Id());
    if (!sansVerdict.empty())
        return "sub-tests left without verdict:" + sansVerdict;
    const bool ok = batch.IsAccepted() && batch.Donne_Resultat() == "OK";
    switch (definition.Donne_ModeArret())
    {
    case CDiagBatch::ARRET_SUR_REJET:
        if (ok)
            return "";
        // Stopped by the first rejected sub-test, named with its result.
        for (const CDiagnostic* sousTest : sousTests)
            if (sousTest->IsRejected() &&
                batch.Donne_Resultat() == sousTest->Donne_Nom() + " " + sousTest->Donne_Resultat())
                return batch.IsRejected() ? "" : "a stopped batch not rejected";
        return "no rejected sub-test gives the batch's result";
    case CDiagBatch::ARRET_SUR_ACCEPTATION:
        if (ok)
            return std::any_of(sousTests.begin(), sousTests.end(),
                               [](const CDiagnostic* t) { return t->IsAccepted(); })
                       ? ""
                       : "accepted without an accepted sub-test";
        return batch.IsRejected() && batch.Donne_Resultat() == "FAIL" ? "" : "expected Rejected \"FAIL\"";
    default:
        return ok ? "" : "an AutoTest batch ends Accepted \"OK\" whatever its sub-tests gave";
    }
}

TEST(BatchSweep, EveryBatchFinishesWithTheVerdictItsSubTestsGive)
{
    int lances = 0;
    for (int id : Choix(true, ECHANTILLON))
    {
        SweepBench b;
        CDiagnostic& batch = b.bench.Test(id);
        const SFin fin = b.Lance(id);
        ++lances;
        std::ostringstream ligne;
        ligne << "batch " << id << " \"" << batch.Donne_Nom() << "\" ended " << NomEtat(fin.etat) << " \""
              << fin.resultat << "\" after " << fin.dureeMs / 1000 << " s";
        std::cout << ligne.str() << std::endl;
        // Only the endless sub-tests are stopped by the operator.
        std::string arretes;
        for (int arrete : b.arretes)
            if (!EstSansFin(arrete))
                arretes += " " + std::to_string(arrete);
        const std::string incoherent = VerdictIncoherent(b, batch);
        EXPECT_TRUE(incoherent.empty() && arretes.empty())
            << ligne.str() << ": " << incoherent
            << (arretes.empty() ? "" : "; hung sub-tests stopped:" + arretes) << fin.DernieresLignes();
    }
    std::cout << lances << " batches run\n";
}

} // namespace batch_sweep
