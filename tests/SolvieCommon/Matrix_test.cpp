/*
 * Checks matrix operations against literal results bit for bit, with a tolerance only where two
 * routes to the same result round differently. Vectors are rows multiplied from the left, so row 3
 * holds the translation and the first operand of a product acts first. Most tests run an operation
 * into a destination filled with marker values, which shows what it writes and what it leaves, and
 * then again with the destination as its own source, which shows that it reads its inputs before
 * overwriting them. The last test checks that null pointers end the process with a message naming
 * the operation.
 */
#include "Matrix.h"

#include "MathsExpect.h"
#include "Vector.h"

#include <gtest/gtest.h>

#include <functional>

// Expected values: by hand, or a float32 model of the documented arithmetic (each operation rounded to float32).

static const Matrix A = {
    {{0.8f, 0.1f, -0.6f, 0.0f}, {-0.2f, 0.9f, 0.3f, 0.0f}, {0.5f, -0.4f, 0.7f, 0.0f}, {10.0f, -5.0f, 2.5f, 1.0f}}};
// The fourth column is deliberately not 0, 0, 0, 1, so an operation that ignores, clears or keeps
// that column gives a visibly different result from one that multiplies it.
static const Matrix B = {
    {{1.5f, -0.25f, 0.5f, 0.125f}, {0.75f, 2.0f, -1.25f, -0.5f}, {-0.3f, 0.6f, 1.1f, 0.2f}, {3.0f, 4.0f, -2.0f, 1.5f}}};
// Rows 0-2 to be overwritten; row 3 to be kept.
static const Matrix KEEP = {
    {{9.0f, 9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f, 9.0f}, {7.0f, 8.0f, 9.0f, 6.0f}}};
// Radians: x is the pitch, y the yaw and z the roll.
static const Vector ANGLES = {0.4f, -1.1f, 2.3f, 0.0f};
static const float IDENTITY[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Runs an operation into a separate destination and into each of its sources in turn, expecting the same bits.
static void ExpectSameInPlace(const float expected[4][4], const Matrix& first, const Matrix& second,
                              const std::function<void(Matrix*, const Matrix*, const Matrix*)>& op)
{
    // Starting from KEEP means an element the operation fails to write shows up as a 9, or as part
    // of 7, 8, 9, 6 in row 3.
    Matrix dest = KEEP;
    op(&dest, &first, &second);
    ExpectMatrixBits(expected, dest);
    // Now the destination is the first operand. An operation that stored row 0 before it had
    // finished reading the source would fail here but pass above.
    Matrix inPlace = first;
    op(&inPlace, &inPlace, &second);
    ExpectMatrixBits(expected, inPlace);
    // The second operand needs its own run: its rows are read again for later rows of the result,
    // so overwriting it early does different damage.
    inPlace = second;
    op(&inPlace, &first, &inPlace);
    ExpectMatrixBits(expected, inPlace);
}

TEST(Matrix, IdentityAndPartialCopies)
{
    Matrix m = B;
    m.SetIdentityRotation();
    // The fourth column of rows 0 to 2 is cleared along with the rotation; row 3 survives whole,
    // including its 1.5.
    const float rotationOnly[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3.0f, 4.0f, -2.0f, 1.5f}};
    ExpectMatrixBits(rotationOnly, m);
    m.SetIdentity();
    ExpectMatrixBits(IDENTITY, m);

    m = KEEP;
    m.CopyRotation(&B);
    // CopyRotation takes all four columns of rows 0 to 2, so B's 0.125, -0.5 and 0.2 come along.
    const float rotationCopied[4][4] = {
        {1.5f, -0.25f, 0.5f, 0.125f}, {0.75f, 2.0f, -1.25f, -0.5f}, {-0.3f, 0.6f, 1.1f, 0.2f}, {7, 8, 9, 6}};
    ExpectMatrixBits(rotationCopied, m);
    m = KEEP;
    m.CopyTranslation(&B);
    const float translationCopied[4][4] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {3.0f, 4.0f, -2.0f, 1.5f}};
    ExpectMatrixBits(translationCopied, m);
    // The 99 must not reach the matrix: SetTranslation writes 1 to the last element, replacing the
    // 1.5 that CopyTranslation left there.
    const Vector t = {0.5f, -1.0f, 0.25f, 99.0f};
    m.SetTranslation(&t);
    const float translationSet[4][4] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {0.5f, -1.0f, 0.25f, 1.0f}};
    ExpectMatrixBits(translationSet, m);
}

TEST(Matrix, SingleAxisRotationsUseTheTableSineAndKeepRow3)
{
    // The matrix is not reset between the three calls, so each has to overwrite rows 0 to 2 rather
    // than turn the rotation already there. The 9s in the fourth column become 0.
    Matrix m = KEEP;
    m.SetRotationPitch(0.4f);
    // The true sine of 0.4 is about 0.38941834; the table gives 0.38941792, so a change to the
    // library sine fails this test.
    const float pitch[4][4] = {
        {1, 0, 0, 0}, {0, 0.92106f, -0.38941792f, 0}, {0, 0.38941792f, 0.92106f, 0}, {7, 8, 9, 6}};
    ExpectMatrixBits(pitch, m);
    m.SetRotationRoll(2.3f);
    const float roll[4][4] = {
        {-0.66627526f, -0.74570453f, 0, 0}, {0.74570453f, -0.66627526f, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 6}};
    ExpectMatrixBits(roll, m);
    m.SetRotationYaw(1.5707964f);
    // The table cosine of a quarter turn is -0.
    const float yaw[4][4] = {{-0.0f, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, -0.0f, 0}, {7, 8, 9, 6}};
    ExpectMatrixBits(yaw, m);
}

TEST(Matrix, PositiveYawCarriesXTowardsZAndZTowardsMinusX)
{
    Matrix m;
    m.SetIdentity();
    // A row vector along x picks out row 0 of the matrix and one along z picks out row 2, so these
    // two products pin the signs of the yaw's sine terms.
    m.SetRotationYaw(1.5707964f);
    const Vector x = {1.0f, 0.0f, 0.0f, 0.0f};
    const Vector z = {0.0f, 0.0f, 1.0f, 0.0f};
    Vector r;
    r.ApplyRotMatrix(&x, &m);
    ExpectVectorBits(0.0f, 0.0f, 1.0f, r); // -0 + 0 + -0 is +0
    r.ApplyRotMatrix(&z, &m);
    ExpectVectorBits(-1.0f, 0.0f, 0.0f, r);
}

TEST(Matrix, SetRotationPYRIsPitchThenYawThenRoll)
{
    Matrix m = KEEP;
    m.SetRotationPYR(&ANGLES);
    // Row 0 shows the order. Pitch leaves the x axis alone, yaw turns it to (0.4536, 0, -0.8912),
    // and roll gives 0.4536 * -0.66628 = -0.30222 and 0.4536 * -0.74570 = -0.33825, with z
    // unchanged.
    const float pyr[4][4] = {{-0.3022195f, -0.33824828f, -0.8912109f, 0.0f},
                             {0.9180718f, -0.35488015f, -0.17663825f, 0.0f},
                             {-0.25652722f, -0.8715776f, 0.41778874f, 0.0f},
                             {7.0f, 8.0f, 9.0f, 6.0f}};
    ExpectMatrixBits(pyr, m);

    // A point is pitched first, then yawed, then rolled.
    Matrix pitch, yaw, roll;
    pitch.SetRotationPitch(ANGLES.x);
    yaw.SetRotationYaw(ANGLES.y);
    roll.SetRotationRoll(ANGLES.z);
    const Vector p = {0.3f, -1.7f, 2.9f, 0.0f};
    Vector stepwise, once;
    stepwise.ApplyRotMatrix(&p, &pitch);
    stepwise.ApplyRotMatrix(&stepwise, &yaw);
    stepwise.ApplyRotMatrix(&stepwise, &roll);
    once.ApplyRotMatrix(&p, &m);
    // Three separate applications round at different points from one application of the combined
    // matrix, so only closeness can be expected.
    EXPECT_NEAR(stepwise.x, once.x, 1e-5f);
    EXPECT_NEAR(stepwise.y, once.y, 1e-5f);
    EXPECT_NEAR(stepwise.z, once.z, 1e-5f);

    // The matrix still holds the previous rotation: zero angles must replace it with an exact
    // identity, with no -0 among the zeros, and keep row 3.
    const Vector zero = {0.0f, 0.0f, 0.0f, 0.0f};
    m.SetRotationPYR(&zero);
    const float identityRotation[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 6}};
    ExpectMatrixBits(identityRotation, m);
}

TEST(Matrix, TransposeWholeAndUpper3x3)
{
    const float whole[4][4] = {{1.5f, 0.75f, -0.3f, 3.0f},
                               {-0.25f, 2.0f, 0.6f, 4.0f},
                               {0.5f, -1.25f, 1.1f, -2.0f},
                               {0.125f, -0.5f, 0.2f, 1.5f}};
    // Transpose3x3 clears the fourth column and takes row 3 from the source, not from the
    // destination: KEEP's 7, 8, 9, 6 is replaced by B's row.
    const float upper[4][4] = {
        {1.5f, 0.75f, -0.3f, 0}, {-0.25f, 2.0f, 0.6f, 0}, {0.5f, -1.25f, 1.1f, 0}, {3.0f, 4.0f, -2.0f, 1.5f}};
    Matrix m = KEEP;
    m.Transpose(&B);
    ExpectMatrixBits(whole, m);
    m = B;
    // In place, the two elements of a mirrored pair must both be read before either is stored:
    // writing 0.75 to [0][1] first would lose the -0.25 that belongs in [1][0].
    m.Transpose(&m);
    ExpectMatrixBits(whole, m);
    m = KEEP;
    m.Transpose3x3(&B);
    ExpectMatrixBits(upper, m);
    m = B;
    m.Transpose3x3(&m);
    ExpectMatrixBits(upper, m);
}

TEST(Matrix, ProductsInAnyDestination)
{
    // Rows of the first operand meet columns of the second: [0][0] is 0.8 * 1.5 + 0.1 * 0.75 +
    // -0.6 * -0.3 = 1.455.
    const float full[4][4] = {{1.4550002f, -0.36f, -0.38500002f, -0.07000001f},
                              {0.28499994f, 2.03f, -0.895f, -0.415f},
                              {0.23999998f, -0.505f, 1.52f, 0.40249997f},
                              {13.5f, -7.0f, 12.0f, 5.75f}};
    ExpectSameInPlace(full, A, B, [](Matrix* d, const Matrix* a, const Matrix* b) { d->Multiply4x4(a, b); });
    // Swapping the operands puts B's fourth column to work: [0][0] gains 0.125 * 10 from A's
    // translation and becomes 2.75.
    const float fullReversed[4][4] = {{2.75f, -0.9f, -0.3125f, 0.125f},
                                      {-5.425f, 4.875f, -1.975f, -0.5f},
                                      {2.19f, -0.93000007f, 1.63f, 0.2f},
                                      {15.6f, -2.8000002f, 1.75f, 1.5f}};
    ExpectSameInPlace(fullReversed, B, A, [](Matrix* d, const Matrix* a, const Matrix* b) { d->Multiply4x4(a, b); });

    // Multiply4x3 takes the first operand's fourth column as 0, 0, 0, 1 whatever it holds. With B
    // first, [0][0] stays at 1.5 instead of 2.75, and [3][0] is 2.4 - 0.8 - 1 + 10 = 10.6, where
    // the full product gives 15.6.
    const float affine[4][4] = {{1.5f, -0.27499998f, -0.625f, 0.0f},
                                {-0.42499998f, 2.375f, -0.725f, 0.0f},
                                {0.19f, 0.06999996f, 1.13f, 0.0f},
                                {10.6f, -0.3000002f, 0.5f, 1.0f}};
    ExpectSameInPlace(affine, B, A, [](Matrix* d, const Matrix* a, const Matrix* b) { d->Multiply4x3(a, b); });

    // Row 3 is the destination's own: in place it is the source's.
    Matrix m = KEEP;
    m.Multiply3x3(&A, &B);
    // ExpectSameInPlace cannot serve here, because row 3 differs with the destination: 7, 8, 9, 6
    // from KEEP, but A's or B's own row in place.
    const float rotation[4][4] = {{1.4550002f, -0.36f, -0.38500002f, 0.0f},
                                  {0.28499994f, 2.03f, -0.895f, 0.0f},
                                  {0.23999998f, -0.505f, 1.52f, 0.0f},
                                  {7.0f, 8.0f, 9.0f, 6.0f}};
    ExpectMatrixBits(rotation, m);
    m = A;
    m.Multiply3x3(&m, &B);
    EXPECT_BITS(1.4550002f, m.m[0][0]);
    EXPECT_BITS(10.0f, m.m[3][0]);
    m = B;
    m.Multiply3x3(&A, &m);
    EXPECT_BITS(-0.895f, m.m[1][2]);
    EXPECT_BITS(3.0f, m.m[3][0]);
}

TEST(Matrix, InverseSimpleUndoesARigidTransform)
{
    Matrix r;
    r.SetIdentity();
    r.SetRotationPYR(&ANGLES);
    const Vector t = {4.0f, -3.0f, 12.5f, 0.0f};
    r.SetTranslation(&t);
    // The rotation part is the transpose. Row 3 is minus the translation turned by it: [3][0] is
    // -(4 * -0.30222 + -3 * -0.33825 + 12.5 * -0.89121) = 11.334.
    const float inverse[4][4] = {{-0.3022195f, 0.9180718f, -0.25652722f, 0.0f},
                                 {-0.33824828f, -0.35488015f, -0.8715776f, 0.0f},
                                 {-0.8912109f, -0.17663825f, 0.41778874f, 0.0f},
                                 {11.33427f, -2.52895f, -6.810983f, 1.0f}};
    Matrix inv = KEEP;
    inv.InverseSimple(&r);
    ExpectMatrixBits(inverse, inv);
    Matrix product;
    product.Multiply4x4(&r, &inv);
    ExpectMatrixNear(IDENTITY, product, 1e-5f); // the table sine's rows are orthonormal to about 5e-6
    Matrix inPlace = r;
    inPlace.InverseSimple(&inPlace);
    ExpectMatrixBits(inverse, inPlace);
}

TEST(Matrix, InverseUndoesAScaledTransformAndLeavesTheFourthColumn)
{
    Matrix s;
    s.SetIdentity();
    s.SetRotationPYR(&ANGLES);
    const Vector t = {4.0f, -3.0f, 12.5f, 0.0f};
    s.SetTranslation(&t);
    // Scale leaves row 3 alone, so the translation is still 4, -3, 12.5 while the rotation rows
    // have length 2.5.
    s.Scale(&s, 2.5f);
    // A transpose would no longer do: it gives 2.5 * -0.30222 = -0.75555 at [0][0], which must be
    // divided by 2.5 squared to reach -0.12089.
    const float inverse[4][4] = {{-0.12088733f, 0.36722967f, -0.10261001f, 5.0f},
                                 {-0.13529877f, -0.14195324f, -0.34863102f, 5.0f},
                                 {-0.35648227f, -0.070655026f, 0.16711487f, 5.0f},
                                 {4.5336814f, -1.0115907f, -2.7243888f, 5.0f}};
    Matrix inv;
    // Marker values in all sixteen elements: the 5s left in the fourth column prove that Inverse
    // never writes it.
    for (auto& row : inv.m)
        for (float& value : row)
            value = 5.0f;
    inv.Inverse(&s);
    ExpectMatrixBits(inverse, inv);

    // Inverting in place keeps the 0, 0, 0, 1 column of s, which the product needs to come out as
    // the identity; inv, with its column of 5s, could not be used.
    Matrix inPlace = s;
    inPlace.Inverse(&inPlace);
    Matrix product;
    product.Multiply4x4(&s, &inPlace);
    ExpectMatrixNear(IDENTITY, product, 1e-6f);

    // B's own fourth column stays and takes no part in the result. Its 3 x 3 determinant is 5.0625
    // and the first cofactor is 2 * 1.1 + 1.25 * 0.6 = 2.95, so [0][0] is 0.58272.
    const float ofB[4][4] = {{0.58271605f, 0.11358025f, -0.13580246f, 0.125f},
                             {-0.08888889f, 0.35555553f, 0.44444442f, -0.5f},
                             {0.2074074f, -0.16296296f, 0.6296296f, 0.2f},
                             {-0.97777784f, -2.0888886f, -0.111111045f, 1.5f}};
    inPlace = B;
    inPlace.Inverse(&inPlace);
    ExpectMatrixBits(ofB, inPlace);
}

TEST(Matrix, InverseOfASingularMatrixLeavesTheAdjugateUnscaled)
{
    // Row 1 is twice row 0, so the determinant is 4 + 8 - 12 = 0.
    const Matrix singular = {{{1, 2, 3, 0}, {2, 4, 6, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}}};
    Matrix inv;
    for (auto& row : inv.m)
        for (float& value : row)
            value = 5.0f;
    inv.Inverse(&singular);
    // The division by the determinant is skipped, so the elements stay finite but are not an
    // inverse. Row 3 is still worked out from the unscaled cofactors: [3][0] is -(4 + 4 - 4) = -4,
    // and [3][2] is a negated zero sum, hence -0.
    const float adjugate[4][4] = {{4, -2, 0, 5}, {4, -2, 0, 5}, {-4, 2, 0, 5}, {-4, 2, -0.0f, 5}};
    ExpectMatrixBits(adjugate, inv);
}

TEST(Matrix, ScaleTranslateAndRotateCopyTheSource)
{
    // The factor reaches only the upper 3 x 3: 0.125 and the whole of row 3 are unchanged.
    const float scaled[4][4] = {{2.25f, -0.375f, 0.75f, 0.125f},
                                {1.125f, 3.0f, -1.875f, -0.5f},
                                {-0.45000002f, 0.90000004f, 1.6500001f, 0.2f},
                                {3.0f, 4.0f, -2.0f, 1.5f}};
    // Each component scales one row, not one column: y = -0.5 turns row 1's 0.75 into -0.375.
    const float rowScaled[4][4] = {{3.0f, -0.5f, 1.0f, 0.125f},
                                   {-0.375f, -1.0f, 0.625f, -0.5f},
                                   {-0.90000004f, 1.8000001f, 3.3000002f, 0.2f},
                                   {3.0f, 4.0f, -2.0f, 1.5f}};
    // The offset is added to row 3 as it stands, without being turned by the matrix: 3 + 0.5 =
    // 3.5. The last element is not touched.
    const float translated[4][4] = {{1.5f, -0.25f, 0.5f, 0.125f},
                                    {0.75f, 2.0f, -1.25f, -0.5f},
                                    {-0.3f, 0.6f, 1.1f, 0.2f},
                                    {3.5f, 3.0f, -1.75f, 1.5f}};
    // The rotations are 4 x 4 products: the translation row turns too.
    const float yawed[4][4] = {{0.82515395f, -0.25f, 1.3487468f, 0.125f},
                               {1.3789029f, 2.0f, -0.47288913f, -0.5f},
                               {-0.93809146f, 0.6f, 0.6480607f, 0.2f},
                               {3.5829597f, 4.0f, 0.4029684f, 1.5f}};
    const float pyred[4][4] = {{-0.8111108f, -0.8544412f, -1.0837624f, 0.125f},
                               {1.930138f, 0.12602556f, -1.5439205f, -0.5f},
                               {0.35932904f, -1.070189f, 0.62094796f, 0.2f},
                               {3.2786832f, -0.6911104f, -4.215763f, 1.5f}};
    const Vector rowScale = {2.0f, -0.5f, 3.0f, 0.0f};
    const Vector offset = {0.5f, -1.0f, 0.25f, 0.0f};
    struct Case
    {
        // Points at the first row of one of the arrays above, which therefore have to outlive the
        // table.
        const float (*expected)[4];
        std::function<void(Matrix*, const Matrix*)> op;
    } cases[] = {
        {scaled, [](Matrix* d, const Matrix* s) { d->Scale(s, 1.5f); }},
        {rowScaled, [&](Matrix* d, const Matrix* s) { d->Scale(s, &rowScale); }},
        {translated, [&](Matrix* d, const Matrix* s) { d->Translate(s, &offset); }},
        {yawed, [](Matrix* d, const Matrix* s) { d->RotateYaw(s, 0.7f); }},
        {pyred, [](Matrix* d, const Matrix* s) { d->RotatePYR(s, &ANGLES); }},
    };
    for (const Case& c : cases)
    {
        // The separate destination proves that row 3 and the fourth column are copied from the
        // source too, as KEEP's values would differ.
        Matrix dest = KEEP;
        c.op(&dest, &B);
        ExpectMatrixBits(c.expected, dest);
        Matrix inPlace = B;
        c.op(&inPlace, &inPlace);
        ExpectMatrixBits(c.expected, inPlace);
    }
}

TEST(MatrixDeathTest, ChecksNameTheOperation)
{
    Matrix m = A;
    struct Case
    {
        std::function<void()> run;
        // A regular expression searched for in the error output, so brackets that belong to the
        // message are escaped.
        const char* text;
    } cases[] = {
        {[&] { m.SetTranslation(nullptr); },
         "\\(pVector!=0\\)\ninvalid pointer was passed to Matrix::SetTranslation\nFile"},
        {[&] { m.SetRotationPYR(nullptr); }, "\\(pAngles!=0\\)\ninvalid pointer was passed to Matrix::SetRotationPYR"},
        {[&] { m.Transpose(nullptr); }, "\\(pMatrix!=0\\)\ninvalid pointer was passed to Matrix::Transpose\\(\\)"},
        {[&] { m.Transpose3x3(nullptr); }, "invalid pointer was passed to Matrix::Transpose3x3\\(\\)"},
        {[&] { m.InverseSimple(nullptr); }, "invalid pointer was passed to Matrix::InverseSimple\\(\\)"},
        {[&] { m.Multiply3x3(&m, nullptr); },
         "\\(pMatrix1!=0 && pMatrix2!=0\\)\ninvalid pointer was passed to Matrix::Multiply3x3\\(\\)"},
        {[&] { m.Multiply4x4(nullptr, &m); }, "invalid pointer was passed to Matrix::Multiply4x4\\(\\)"},
        {[&] { m.Scale(nullptr, 2.0f); }, "\\(pMatrix!=0\\)\ninvalid pointer was passed to Matrix::Scale\\(\\)"},
        {[&] { m.Scale(&m, (const Vector*)nullptr); },
         "\\(pMatrix!=0 && pScale!=0\\)\ninvalid pointer was passed to Matrix::Scale\\(\\)"},
        {[&] { m.Translate(&m, nullptr); },
         "\\(pMatrix!=0 && pVector!=0\\)\ninvalid pointer was passed to Matrix::Translate\\(\\)"},
        {[&] { m.RotateYaw(nullptr, 1.0f); }, "\\(pMatrix!=0\\)\ninvalid pointer was passed to Matrix::RotateYaw"},
        {[&] { m.RotatePYR(&m, nullptr); },
         "\\(pMatrix!=0 && pAngles!=0\\)\ninvalid pointer was passed to Matrix::RotatePYR\\(\\)"},
    };
    // EXPECT_EXIT runs the call in a child process, so the failed check ends only the child and
    // the remaining cases still run. Exit code and text must both match.
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.text);
}
